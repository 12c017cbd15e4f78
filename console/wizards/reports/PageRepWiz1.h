#pragma once
// Page 1 of the report wizard (326): the kind of report, a client listing
// or a log report. Shown only when the caller did not preset the kind.
#include "console/wizards/reports/ReportWizardPage.h"

class QRadioButton;

namespace quillane {

inline constexpr int IDD_REPORT_WIZARD_1 = 326;

class CPageRepWiz1 : public CReportWizardPage {
 public:
  explicit CPageRepWiz1(CSheetReportWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  QRadioButton* m_clientListing = nullptr;
  QRadioButton* m_logReport = nullptr;
};

}  // namespace quillane
