#pragma once
// Page 4 of the report wizard (332): the user whose log entries the report
// lists, or "ALL". Finish stores the log report.
#include "console/wizards/reports/ReportWizardPage.h"

class QComboBox;

namespace quillane {

inline constexpr int IDD_REPORT_WIZARD_4 = 332;
inline constexpr const wchar_t* kAllUsers = L"ALL";

class CPageRepWiz4 : public CReportWizardPage {
 public:
  explicit CPageRepWiz4(CSheetReportWiz& sheet);

  void OnSetActive() override;
  bool OnWizardFinish() override;

 private:
  QComboBox* m_users = nullptr;
};

}  // namespace quillane
