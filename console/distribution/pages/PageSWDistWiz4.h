#pragma once
// The client page (344): the clients of the chosen group in the current
// view, from which the administrator selects the targets. Next keeps those
// that pass the operating-system and platform checks and asks for the
// repositories that serve them.
#include <vector>

#include "console/distribution/pages/DistWizPage.h"
#include "dbserver/com/IDatabaseComponent.h"

class QTreeWidget;

namespace quillane::distribution {

class CPageSWDistWiz4 : public CDistWizPage {
 public:
  explicit CPageSWDistWiz4(CSheetSWDistWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  // Whether the client may get the package; a refusal shows its box.
  bool Accepts(const CLIENTINFO& client, const std::wstring& platformType);
  // The page after the clients were chosen, or kWizardStay.
  int RepositoryPage();

  QTreeWidget* m_list;
  std::vector<CLIENTINFO> m_rows;
};

}  // namespace quillane::distribution
