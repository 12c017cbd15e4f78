/*
 * Edits the Active flag of a category, working on the copy m_category instead of the node's
 * record. Unlike the package dialog, it stores nothing itself: after IDOK the caller reads
 * Category() and stores it. OnInitDialog does not require the database handle; accept checks the
 * handle and refuses OK without it.
 */
#include "console/packages/DlgNewSWCat.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "console/controls/MessageBoxes.h"
#include "console/packages/DialogButtons.h"
#include "console/packages/PackageControls.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kEditCategoryText =
    L"Administrators may inactivate this software category by unchecking the \"Active\" button.  This prevents its "
    L"packages from being scheduled for distribution.";
constexpr const wchar_t* kEmptyFieldText = L"Please enter a value for each edit box.";
constexpr const wchar_t* kInvalidEntryCaption = L"Invalid Entry";
// The control id given to the explanatory text.
constexpr int IDC_NOTE = 360;

}  // namespace

CDlgNewSWCat::CDlgNewSWCat(CNode* node, CComponentData* componentData, QWidget* parent)
    : QDialog(parent), m_pNode(node), m_pComponentData(componentData) {
  setObjectName("newSWCat");
  setWindowTitle(tr("Edit Software Category"));
  tolmira::ui::SetControlId(this, IDD_NEW_SWCAT);
  QLabel* note = MakeText(this, kEditCategoryText);
  tolmira::ui::SetControlId(note, IDC_NOTE);
  fields_ = LayOutItemDialog(this, note, componentData, kSoftwareManagerHelpTopic);
}

bool CDlgNewSWCat::OnInitDialog() {
  // needsHandle is false here; the handle is checked on OK instead.
  if (!HasDialogObjects(m_pNode, m_pComponentData, false) || m_pNode->m_pCategoryInfo == nullptr) return false;
  // A copy, so the node's record is untouched even after OK.
  m_category = *m_pNode->m_pCategoryInfo;
  fields_.Show(m_category.SWPKGCAT, m_category.CATDESC, m_category.ACTIVE, m_pNode->m_pDatabaseHandle);
  return true;
}

int CDlgNewSWCat::DoModal() { return OnInitDialog() ? RunModal(*this) : -1; }

void CDlgNewSWCat::accept() {
  // The dialog stays open with an error box when the node has no database handle.
  if (m_pNode->m_pDatabaseHandle == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return;
  }
  // An empty name keeps the dialog open and puts focus on the name field.
  if (fields_.name->text().isEmpty()) {
    tolmira::ui::MessageBox(this, kEmptyFieldText, kInvalidEntryCaption,
                            tolmira::ui::MB_OK | tolmira::ui::MB_ICONINFORMATION);
    fields_.name->setFocus();
    return;
  }
  // Only the Active flag is taken from the dialog; the rest of the copy is as read.
  m_category.ACTIVE = fields_.active->isChecked() ? TRUE : FALSE;
  QDialog::accept();
}

}  // namespace quillane
