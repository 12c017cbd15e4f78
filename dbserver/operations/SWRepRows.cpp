#include "dbserver/operations/SWRepRows.h"

#include "common/backslashes.h"

SWREPINFO ReadSWRepRow(const CSWRepRecordset& repositories) {
  return {repositories.m_SWREPID,  repositories.m_SWREPNAME, WithTrailingBackslash(repositories.m_SWREPPATH),
          repositories.m_SWREPUSR, repositories.m_SWREPPWD,  repositories.m_FTPPATH,
          repositories.m_FTPUSR,   repositories.m_FTPPWD};
}
