#pragma once
// Page 2 of the view wizard (128): the views the user may use, one of which
// Finish makes the current view.
#include "console/wizards/views/ViewWizardPage.h"

class QComboBox;

namespace quillane {

inline constexpr int IDD_VIEW_WIZARD_2 = 128;
inline constexpr int IDC_VIEW_LIST = 285;

class CPageViewWiz2 : public CViewWizardPage {
 public:
  explicit CPageViewWiz2(CSheetViewWiz& sheet);

  void OnSetActive() override;
  int OnWizardBack() override;
  bool OnWizardFinish() override;

 private:
  QComboBox* m_views = nullptr;
};

}  // namespace quillane
