#pragma once
// Page 3 of the view wizard (317): whether the new view is public, which
// only an administrator may choose.
#include "console/wizards/views/ViewWizardPage.h"

class QCheckBox;

namespace quillane {

inline constexpr int IDD_VIEW_WIZARD_3 = 317;
inline constexpr int IDC_PUBLIC_VIEW = 282;

class CPageViewWiz3 : public CViewWizardPage {
 public:
  explicit CPageViewWiz3(CSheetViewWiz& sheet);

  void OnSetActive() override;
  int OnWizardBack() override;
  int OnWizardNext() override;

 private:
  QCheckBox* m_public = nullptr;
};

}  // namespace quillane
