// The progress of the package synchronisations the remote repository page
// runs.
#include <QCoreApplication>
#include <string>

#include "console/controls/MessageBoxes.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/distribution/pages/PageSWDistWiz4A.h"
#include "console/scope/ComponentData.h"

namespace quillane::distribution {
namespace {

// The part of a share path up to and including the backslash after the
// share name (the fourth); the whole path when it has none.
std::size_t ShareLength(std::wstring_view path) {
  std::size_t at = 0;
  for (int count = 0; count < 4; ++count) {
    at = path.find(L'\\', count == 0 ? 0 : at + 1);
    if (at == std::wstring_view::npos) return path.size();
  }
  return at + 1;
}

}  // namespace

int CSheetSWDistWiz::SyncProgress(const wchar_t* repository, const wchar_t* file, int done, int total,
                                  void* context) {
  auto* sheet = static_cast<CSheetSWDistWiz*>(context);
  if (sheet == nullptr) {
    MsgBoxText(kNullPointerText, nullptr, kBoxError);
    return 0;
  }
  const std::wstring name = repository != nullptr ? repository : L"";
  const std::wstring path = file != nullptr ? file : L"";
  const std::size_t share = ShareLength(path);
  if (auto* page = dynamic_cast<CPageSWDistWiz4A*>(sheet->Page(sheet->PageIndexOfId(IDD_SWDISTWIZ4A)))) {
    page->SetRepositoryText(name + L": " + path.substr(0, share));
    page->SetFileText(path.substr(share));
    page->SetFileBar(done, total);
    if (name != sheet->m_currentSyncRepository && !sheet->m_currentSyncRepository.empty()) {
      ++sheet->m_nSyncedRepositories;
      const int stale = static_cast<int>(sheet->m_staleRepositories.size());
      if (sheet->m_nSyncedRepositories <= stale) page->SetRepositoryBar(sheet->m_nSyncedRepositories, stale);
    }
  }
  sheet->m_currentSyncRepository = name;
  QCoreApplication::processEvents();
  return CPageSWDistWiz4A::s_cancelled ? 1 : 0;
}

}  // namespace quillane::distribution
