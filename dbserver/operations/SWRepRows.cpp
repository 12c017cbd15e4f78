#include "dbserver/operations/SWRepRows.h"

std::wstring WithTrailingBackslash(std::wstring_view path) {
  std::wstring result(path);
  if (!result.empty() && result.back() != L'\\') result += L'\\';
  return result;
}

SWREPINFO ReadSWRepRow(const CSWRepRecordset& repositories) {
  return {repositories.m_SWREPID,  repositories.m_SWREPNAME, WithTrailingBackslash(repositories.m_SWREPPATH),
          repositories.m_SWREPUSR, repositories.m_SWREPPWD,  repositories.m_FTPPATH,
          repositories.m_FTPUSR,   repositories.m_FTPPWD};
}
