/*
 * Edits the Active flag of a package item. The constructor lays out the shared name, description
 * and Active fields. DoModal runs OnInitDialog, which checks the objects the dialog needs and
 * fills the fields, and shows the dialog only if that succeeds. OK writes the flag into the node's
 * package record and stores it through the database.
 */
#include "console/packages/DlgEditSWPkg.h"

#include <QCheckBox>
#include <QLabel>

#include "console/app/QuillaneApp.h"
#include "console/controls/MessageBoxes.h"
#include "console/packages/DialogButtons.h"
#include "console/packages/PackageControls.h"
#include "console/tree/Node.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kEditPackageText =
    L"Administrators may inactivate this software package by unchecking the \"Active\" button.  This prevents the "
    L"package from being scheduled for distribution.";

}  // namespace

CDlgEditSWPkg::CDlgEditSWPkg(CNode* node, CComponentData* componentData, QWidget* parent)
    : QDialog(parent), m_pNode(node), m_pComponentData(componentData) {
  setObjectName("editSWPkg");
  setWindowTitle(tr("Edit Software Package"));
  tolmira::ui::SetControlId(this, IDD_EDIT_SWPKG);
  // The fields are only created here; OnInitDialog fills them from the package record.
  fields_ = LayOutItemDialog(this, MakeText(this, kEditPackageText), componentData, kSoftwareManagerHelpTopic);
}

bool CDlgEditSWPkg::OnInitDialog() {
  // A handle is required because accept stores through it. A missing package record returns false
  // without a message box; only HasDialogObjects shows one.
  if (!HasDialogObjects(m_pNode, m_pComponentData, true) || m_pNode->m_pPackageInfo == nullptr) return false;
  const SWPKGINFO& package = *m_pNode->m_pPackageInfo;
  fields_.Show(package.SWPKGNAM, package.SWPKGDSC, package.ACTIVE, m_pNode->m_pDatabaseHandle);
  return true;
}

int CDlgEditSWPkg::DoModal() { return OnInitDialog() ? RunModal(*this) : -1; }

void CDlgEditSWPkg::accept() {
  // Name and description are read-only, so only ACTIVE changes. The node's own record is changed
  // before SetPackage is tried; on failure the dialog stays open with the database's error text.
  SWPKGINFO& package = *m_pNode->m_pPackageInfo;
  package.ACTIVE = fields_.active->isChecked() ? TRUE : FALSE;
  IDatabaseComponent* database = GetQuillaneApp().m_pDatabase;
  if (!database->SetPackage(m_pNode->m_pDatabaseHandle, &package.SWPKGNAM, &package)) {
    MsgBoxCString(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  QDialog::accept();
}

}  // namespace quillane
