/*
 * Builds the when page as three exclusive choices (now, the client's next boot, or a picked date
 * and time) with date and time pickers that are enabled only while the date choice is checked.
 * OnSetActive records when the page was first shown. OnWizardNext refuses a picked moment earlier
 * than that. Otherwise it stores the choice, and for the date choice the moment, in the sheet,
 * then goes to the adjacent page. Back returns past the settings pages the image has.
 */
#include "console/distribution/pages/PageSWDistWiz8.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimeEdit>

#include "console/controls/MessageBoxes.h"
#include "console/controls/PickedMoment.h"
#include "console/distribution/pages/SettingsPages.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kPastDateText = L"Updates may only be scheduled for current or future dates.";

QRadioButton* AddChoice(QGroupBox& box, QButtonGroup& group, const char* text, int id, const char* name) {
  auto* button = new QRadioButton(QObject::tr(text), &box);
  button->setObjectName(name);
  tolmira::ui::SetControlId(button, id);
  group.addButton(button, id);
  box.layout()->addWidget(button);
  return button;
}

}  // namespace

CPageSWDistWiz8::CPageSWDistWiz8(CSheetSWDistWiz& sheet) : CDistWizPage(sheet, IDD_SWDISTWIZ8) {
  setObjectName("pageSWDistWiz8");
  AddText(L"Please select when you wish to update the client(s):", "text", IDC_PAGE_TEXT);
  auto* box = new QGroupBox(tr("Distribution Will Occur"), this);
  box->setObjectName("distributionBox");
  box->setLayout(new QVBoxLayout);
  m_choices = new QButtonGroup(this);
  // Checking "Now" at the start means the exclusive group always has a checked button, so
  // checkedId in OnWizardNext never finds the group empty.
  AddChoice(*box, *m_choices, "No&w", kWhenNow, "now")->setChecked(true);
  AddChoice(*box, *m_choices, "The Next Time the Client &Boots (requires client PXE)", kWhenNextBoot, "nextBoot");
  QRadioButton* atDate = AddChoice(*box, *m_choices, "At a &Specific Date and Time", kWhenAtDate, "atDate");

  m_date = new QDateEdit(QDate::currentDate(), box);
  m_date->setObjectName("date");
  m_date->setCalendarPopup(true);
  tolmira::ui::SetControlId(m_date, IDC_DATE_PICKER);
  m_time = new QTimeEdit(QTime::currentTime(), box);
  m_time->setObjectName("time");
  m_time->setDisplayFormat("h:mm:ss AP");
  tolmira::ui::SetControlId(m_time, IDC_TIME_PICKER);
  auto* pickers = new QFormLayout;
  pickers->addRow(tr("&Date:"), m_date);
  pickers->addRow(tr("&Time:"), m_time);
  static_cast<QVBoxLayout*>(box->layout())->addLayout(pickers);
  // The pickers start disabled because "At a Specific Date" starts unchecked; the two toggled
  // connections below keep them enabled exactly while it is checked.
  m_date->setEnabled(false);
  m_time->setEnabled(false);
  connect(atDate, &QRadioButton::toggled, m_date, &QWidget::setEnabled);
  connect(atDate, &QRadioButton::toggled, m_time, &QWidget::setEnabled);
  m_layout->addWidget(box);
  m_layout->addStretch();
}

void CPageSWDistWiz8::OnSetActive() {
  // Only the first activation sets the moment, so it is kept across Back and return. For example,
  // if the page is first shown at 10:00 and the user returns at 10:05, a picked 10:02 is still
  // accepted.
  if (!m_shownAt.is_valid()) m_shownAt = tolmira::time::DateTime::now();
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  SetNextText(L"&Next >");
  m_choices->button(kWhenNextBoot)->setEnabled(true);
}

int CPageSWDistWiz8::OnWizardNext() {
  const int choice = m_choices->checkedId();
  if (choice == kWhenAtDate) {
    const tolmira::time::DateTime moment = PickedMoment(m_date->date(), m_time->time());
    if (moment < m_shownAt) {
      MsgBoxText(kPastDateText, this, kBoxInformation);
      return tolmira::ui::kWizardStay;
    }
    // The schedule time is written only for the date choice; for now or next boot the sheet's
    // earlier value is left as it was.
    m_sheet.m_scheduleTime = moment;
  }
  m_sheet.m_whenChoice = choice;
  return tolmira::ui::kWizardAdjacentPage;
}

int CPageSWDistWiz8::OnWizardBack() { return BackPastSettingsPages(m_sheet); }

}  // namespace quillane::distribution
