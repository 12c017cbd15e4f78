#pragma once
// Page 4 of the view wizard (318): the new view's name. The name of a view
// the user can see replaces that view once the user agrees.
#include "console/wizards/views/ViewWizardPage.h"

class QLineEdit;

namespace quillane {

inline constexpr int IDD_VIEW_WIZARD_4 = 318;
inline constexpr int IDC_VIEW_NAME = 281;
inline constexpr int kViewNameChars = 127;

class CPageViewWiz4 : public CViewWizardPage {
 public:
  explicit CPageViewWiz4(CSheetViewWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  bool IsListedView(const std::wstring& name) const;

  QLineEdit* m_name = nullptr;
};

}  // namespace quillane
