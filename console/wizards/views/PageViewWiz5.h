#pragma once
// Page 5 of the view wizard (323): the group type of each of the three
// levels. Finish checks the levels and creates the view.
#include <array>

#include "console/wizards/views/ViewWizardPage.h"

class QComboBox;

namespace quillane {

inline constexpr int IDD_VIEW_WIZARD_5 = 323;
inline constexpr int IDC_LEVEL_1 = 236;
inline constexpr int IDC_LEVEL_2 = 233;
inline constexpr int IDC_LEVEL_3 = 230;

class CPageViewWiz5 : public CViewWizardPage {
 public:
  explicit CPageViewWiz5(CSheetViewWiz& sheet);

  void OnSetActive() override;
  bool OnWizardFinish() override;

 private:
  std::array<QComboBox*, 3> m_levels{};
};

}  // namespace quillane
