/*
 * Builds the range page of a log report from two alike blocks, the start and the end. Each block
 * has a pair of radio buttons (no date, or a given date and time) above a date picker and a time
 * picker, and the pickers are enabled only while "given" is checked. AddRangeEnd appends each
 * block to the layout the constructor has already installed, so that layout must exist first. On
 * Next both ends become DateTime values, null for an open end; an end before the start is refused
 * with a warning, otherwise both go into the sheet.
 */
#include "console/wizards/reports/PageRepWiz3.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <string>

#include "console/controls/MessageBoxes.h"
#include "console/controls/PickedMoment.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/reports/SheetReportWiz.h"

namespace quillane {

namespace {

// The database server's text for a range that ends before it starts.
constexpr const wchar_t* kStartAfterEndText = L"Start date should not later than end date";

}  // namespace

void CPageRepWiz3::RangeEnd::EnablePickers() {
  const bool enabled = given->isChecked();
  for (QWidget* control : {static_cast<QWidget*>(date), static_cast<QWidget*>(time),
                           static_cast<QWidget*>(dateLabel), static_cast<QWidget*>(timeLabel)}) {
    control->setEnabled(enabled);
  }
}

tolmira::time::DateTime CPageRepWiz3::RangeEnd::Value() const {
  if (none->isChecked()) return tolmira::time::DateTime::null();
  return quillane::PickedMoment(date->date(), time->time());
}

void CPageRepWiz3::AddRangeEnd(RangeEnd& end, const char* name, const QString& noneText, const QString& givenText) {
  const std::string prefix(name);
  // Object names are the prefix plus None, Given, Date or Time, for example startDate or endTime;
  // the tests find the controls by these names.
  end.none = Named(new QRadioButton(noneText, this), (prefix + "None").c_str());
  end.given = Named(new QRadioButton(givenText, this), (prefix + "Given").c_str());
  // All four buttons share this page as parent, so without a group per end Qt would make them one
  // exclusive set.
  auto* choice = new QButtonGroup(this);
  choice->addButton(end.none);
  choice->addButton(end.given);
  const QDateTime now = QDateTime::currentDateTime();
  end.date = Named(new QDateEdit(now.date(), this), (prefix + "Date").c_str());
  end.date->setCalendarPopup(true);
  end.time = Named(new QTimeEdit(now.time(), this), (prefix + "Time").c_str());
  end.time->setDisplayFormat("hh:mm:ss AP");
  end.dateLabel = new QLabel(tr("Date:"), this);
  end.timeLabel = new QLabel(tr("Time:"), this);
  end.none->setChecked(true);
  // Checking "given" unchecks "none", which also emits toggled, so this one connection covers both
  // buttons. The captured end is a member of this page, so it lives as long as the connection
  // does.
  connect(end.none, &QRadioButton::toggled, this, [&end] { end.EnablePickers(); });

  // The cast relies on the constructor having made a QVBoxLayout before it calls this.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->addWidget(end.none);
  layout->addWidget(end.given);
  auto* pickers = new QGridLayout;
  pickers->setContentsMargins(24, 0, 0, 0);
  pickers->addWidget(end.dateLabel, 0, 0);
  pickers->addWidget(end.date, 0, 1);
  pickers->addWidget(end.timeLabel, 1, 0);
  pickers->addWidget(end.time, 1, 1);
  pickers->setColumnStretch(2, 1);
  layout->addLayout(pickers);
  end.EnablePickers();
}

CPageRepWiz3::CPageRepWiz3(CSheetReportWiz& sheet) : CReportWizardPage(sheet, IDD_REPORT_WIZARD_3) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Instructions(tr("Choose the time span of the log entries the report lists.  Without a start date "
                                    "it begins with the oldest entry; without an end date it runs to the newest.")));
  AddRangeEnd(m_start, "start", tr("No Sta&rt Date"), tr("&Start the report from the following date and time:"));
  layout->addSpacing(12);
  AddRangeEnd(m_end, "end", tr("N&o End Date"), tr("&End the report after the following date and time:"));
  layout->addStretch();
}

void CPageRepWiz3::OnSetActive() { m_sheet.SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT); }

int CPageRepWiz3::OnWizardNext() {
  const tolmira::time::DateTime start = m_start.Value();
  const tolmira::time::DateTime end = m_end.Value();
  // The ends are compared only when both are given; an equal start and end pass.
  if (start.is_valid() && end.is_valid() && end < start) {
    MsgBoxText(kStartAfterEndText, this, kBoxWarning);
    return tolmira::ui::kWizardStay;
  }
  m_sheet.m_startTime = start;
  m_sheet.m_endTime = end;
  return tolmira::ui::kWizardAdjacentPage;
}

}  // namespace quillane
