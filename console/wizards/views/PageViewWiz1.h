#pragma once
// Page 1 of the view wizard (127): set the current view, or create a new one
// when the user's rights allow it.
#include "console/wizards/views/ViewWizardPage.h"

class QRadioButton;

namespace quillane {

inline constexpr int IDD_VIEW_WIZARD_1 = 127;
inline constexpr int IDC_SET_CURRENT_VIEW = 320;
inline constexpr int IDC_CREATE_NEW_VIEW = 325;

class CPageViewWiz1 : public CViewWizardPage {
 public:
  explicit CPageViewWiz1(CSheetViewWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  QRadioButton* m_setCurrent = nullptr;
  QRadioButton* m_createNew = nullptr;
};

}  // namespace quillane
