/*
 * Edits the display name and description of one group type. The constructor fills the two boxes
 * from the node's record when it has one. DoModal refuses to show without that record or the scope
 * object. accept() writes the change to the database and then to the node.
 */
#include "console/dialogs/groups/DlgEditGroupType.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/dialogs/DialogParts.h"
#include "console/dialogs/groups/DlgNewGroup.h"
#include "console/dialogs/InvalidEntry.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {

CDlgEditGroupType::CDlgEditGroupType(CNode* node, CComponentData* scope, QWidget* parent)
    : QDialog(parent), node_(node), scope_(scope) {
  setObjectName("editGroupType");
  tolmira::ui::SetControlId(this, IDD_EDIT_GROUP_TYPE);
  setWindowTitle(tr("Edit Group Type"));
  nameEdit_ = MakeEdit(this, "name", IDC_NAME, 127);
  descriptionEdit_ = MakeEdit(this, "description", IDC_DESCRIPTION, 254);
  if (node_ != nullptr && node_->m_pGroupTypeInfo != nullptr) {
    nameEdit_->setText(QString::fromStdWString(node_->m_pGroupTypeInfo->GROUPDSC));
    descriptionEdit_->setText(QString::fromStdWString(node_->m_pGroupTypeInfo->USERDESC));
  }
  auto* form = new QFormLayout;
  form->addRow(tr("&Name:"), nameEdit_);
  form->addRow(tr("&Description:"), descriptionEdit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(MakeDialogButtons(this, scope_, L"Client Manager/Groups/editing_group_types.htm"));
  resize(380, sizeHint().height());
}

int CDlgEditGroupType::DoModal() {
  const bool haveRecord = node_ != nullptr && node_->m_pGroupTypeInfo != nullptr;
  // Passing a null scope when the record is missing makes the shared check refuse, so the record
  // and the scope are checked in one call.
  if (!CheckDialogObjects(haveRecord ? scope_ : nullptr)) return tolmira::ui::IDCANCEL;
  return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

void CDlgEditGroupType::accept() {
  const std::wstring name = nameEdit_->text().toStdWString();
  if (name.empty()) return ShowInvalidEntry(kEnterEveryValueText, nameEdit_);
  // The edit works on a copy, so GROUPNM and any other fields go back unchanged, and GROUPNM
  // remains the key for the update.
  GROUPTYPEINFO record = *node_->m_pGroupTypeInfo;
  record.GROUPDSC = name;
  record.USERDESC = descriptionEdit_->text().toStdWString();
  if (!scope_->Database()->ModifyGroupType(node_->m_pDatabaseHandle, &record.GROUPNM, &record)) {
    return ShowDatabaseError(scope_);
  }
  // The node is updated only after the database accepted the change. A failure leaves both the
  // node and the dialog as they were.
  node_->SetGroupTypeInfo(record);
  QDialog::accept();
}

}  // namespace quillane
