#pragma once
// Page 2 of the report wizard (328): the report's name and description.
// Next goes on to the page of the report's kind.
#include "console/wizards/reports/ReportWizardPage.h"

class QLineEdit;

namespace quillane {

inline constexpr int IDD_REPORT_WIZARD_2 = 328;
inline constexpr int kReportNameChars = 127;
inline constexpr int kReportDescriptionChars = 254;

class CPageRepWiz2 : public CReportWizardPage {
 public:
  explicit CPageRepWiz2(CSheetReportWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  // The buttons follow the name field.
  void UpdateButtons();

  QLineEdit* m_name = nullptr;
  QLineEdit* m_description = nullptr;
};

}  // namespace quillane
