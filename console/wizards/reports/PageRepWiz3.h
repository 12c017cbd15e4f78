#pragma once
// Page 3 of the report wizard (330): the time range of a log report, each
// end open or a date and a time.
#include "console/wizards/reports/ReportWizardPage.h"
#include "platform/time/datetime.h"

class QDateEdit;
class QLabel;
class QRadioButton;
class QTimeEdit;

namespace quillane {

inline constexpr int IDD_REPORT_WIZARD_3 = 330;

class CPageRepWiz3 : public CReportWizardPage {
 public:
  explicit CPageRepWiz3(CSheetReportWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  // One end of the range: "no date" or a date and a time.
  struct RangeEnd {
    QRadioButton* none = nullptr;
    QRadioButton* given = nullptr;
    QDateEdit* date = nullptr;
    QTimeEdit* time = nullptr;
    QLabel* dateLabel = nullptr;
    QLabel* timeLabel = nullptr;

    void EnablePickers();
    // Null when no date is chosen, else the date with the time of day.
    tolmira::time::DateTime Value() const;
  };

  // Lays out the end's controls below those laid out so far.
  void AddRangeEnd(RangeEnd& end, const char* name, const QString& noneText, const QString& givenText);

  RangeEnd m_start;
  RangeEnd m_end;
};

}  // namespace quillane
