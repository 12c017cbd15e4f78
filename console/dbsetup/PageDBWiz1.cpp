/*
 * Builds the database wizard's first page: an introduction, name and description fields, and a
 * closing note. Typing in the name field offers Next only while the name is not empty. On Next, an
 * empty name keeps the page with a warning; otherwise both texts are copied into the sheet's
 * `m_strName` and `m_strDescription`.
 */
#include "console/dbsetup/PageDBWiz1.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/controls/MessageBoxes.h"
#include "console/controls/NoteLabel.h"
#include "console/dbsetup/SheetDBWiz.h"

namespace quillane {
namespace {

constexpr const wchar_t* kIntroText =
    L"This wizard adds a database to the console.  Please enter a name for the database as the console tree "
    L"shows it, and a description.";
constexpr const wchar_t* kNoteText =
    L"NOTE: This Wizard merely connects to existing databases.  It cannot create new databases.  Please run "
    L"scripts/create-db.sh to create new databases.";

}  // namespace

CPageDBWiz1::CPageDBWiz1() : PropertyPage(kDBWizCaption, IDD_DBWIZ_NAME) {
  setObjectName("CPageDBWiz1");
  m_name = new QLineEdit(this);
  m_name->setObjectName("name");
  // The edits themselves stop input at `kMaxName` and `kMaxDescription` characters.
  m_name->setMaxLength(kMaxName);
  m_description = new QLineEdit(this);
  m_description->setObjectName("description");
  m_description->setMaxLength(kMaxDescription);
  // Each change to the name updates the wizard buttons.
  connect(m_name, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });

  auto* intro = new QLabel(QString::fromWCharArray(kIntroText), this);
  intro->setWordWrap(true);
  auto* fields = new QFormLayout;
  fields->addRow("&Name:", m_name);
  fields->addRow("&Description:", m_description);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(fields);
  layout->addStretch();
  layout->addWidget(MakeNoteLabel(kNoteText, this));
}

void CPageDBWiz1::UpdateButtons() {
  // `Sheet()` is checked for null, so a page that is not yet in a sheet does nothing here.
  if (Sheet() != nullptr) Sheet()->SetWizardButtons(m_name->text().isEmpty() ? 0 : tolmira::ui::PSWIZB_NEXT);
}

void CPageDBWiz1::OnSetActive() {
  // Activation offers Next whatever the name holds; `OnWizardNext` still refuses an empty name.
  if (Sheet() != nullptr) Sheet()->SetWizardButtons(tolmira::ui::PSWIZB_NEXT);
}

int CPageDBWiz1::OnWizardNext() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  if (m_name->text().isEmpty()) {
    MsgBoxText(kEmptyFieldText, this, kBoxWarning);
    // `kWizardStay` keeps this page open after the warning.
    return tolmira::ui::kWizardStay;
  }
  sheet->m_strName = m_name->text().toStdWString();
  sheet->m_strDescription = m_description->text().toStdWString();
  // `kWizardAdjacentPage` moves on to the next page.
  return tolmira::ui::kWizardAdjacentPage;
}

}  // namespace quillane
