/*
 * Builds the user page of a log report. Each time the page is shown it refills the list: ALL first
 * and selected, then the database's users sorted without regard to case. Finish stores the chosen
 * user in the sheet, empty for ALL, and creates the log report.
 */
#include "console/wizards/reports/PageRepWiz4.h"

#include <QComboBox>
#include <QFormLayout>
#include <QStringList>

#include "console/wizards/WizardControls.h"
#include "console/wizards/reports/SheetReportWiz.h"

namespace quillane {

CPageRepWiz4::CPageRepWiz4(CSheetReportWiz& sheet) : CReportWizardPage(sheet, IDD_REPORT_WIZARD_4) {
  m_users = Named(new QComboBox(this), "user");
  auto* form = new QFormLayout(this);
  form->addRow(Instructions(tr("Choose the user whose actions the report lists, or all users.  Finish creates the "
                               "report.")));
  form->addRow(tr("&User:"), m_users);
}

void CPageRepWiz4::OnSetActive() {
  m_sheet.SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_FINISH);
  m_users->clear();
  m_users->addItem(ToQString(kAllUsers));
  m_users->setCurrentIndex(0);
  // When the users cannot be read, the reason is shown and the list keeps only ALL, so Finish
  // still works.
  if (!m_sheet.LoadUserList()) {
    ShowLastError(m_sheet.Database(), this);
    return;
  }
  QStringList users;
  for (const std::wstring& user : m_sheet.Users()) users.push_back(ToQString(user));
  users.sort(Qt::CaseInsensitive);
  m_users->addItems(users);
}

bool CPageRepWiz4::OnWizardFinish() {
  const std::wstring user = TextOf(*m_users);
  m_sheet.m_userId = user == kAllUsers ? std::wstring() : user;
  m_sheet.CreateLogReport();
  return true;
}

}  // namespace quillane
