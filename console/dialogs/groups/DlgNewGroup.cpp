/*
 * Collects the name and description of a new client group under a shown group type. DoModal shows
 * nothing without the scope object. accept() validates the name and copies both fields into name_
 * and description_, which Name() and Description() return only after OK.
 */
#include "console/dialogs/groups/DlgNewGroup.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/dialogs/DialogParts.h"
#include "console/dialogs/InvalidEntry.h"
#include "console/scope/ComponentData.h"
#include "console/util/text/NameChecks.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {

CDlgNewGroup::CDlgNewGroup(const std::wstring& groupType, CComponentData* scope, QWidget* parent)
    : QDialog(parent), scope_(scope) {
  setObjectName("newGroup");
  tolmira::ui::SetControlId(this, IDD_NEW_GROUP);
  setWindowTitle(tr("Client Group"));
  auto* type = new QLabel(QString::fromStdWString(groupType), this);
  type->setObjectName("groupType");
  tolmira::ui::SetControlId(type, IDC_GROUP_TYPE);
  nameEdit_ = MakeEdit(this, "name", IDC_NAME, 127);
  descriptionEdit_ = MakeEdit(this, "description", IDC_DESCRIPTION, 254);

  auto* form = new QFormLayout;
  form->addRow(tr("Group type:"), type);
  form->addRow(tr("&Name:"), nameEdit_);
  form->addRow(tr("&Description:"), descriptionEdit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(MakeDialogButtons(this, scope_, L"Client Manager/Groups/add_client_group.htm"));
  resize(380, sizeHint().height());
}

int CDlgNewGroup::DoModal() {
  if (!CheckDialogObjects(scope_)) return tolmira::ui::IDCANCEL;
  return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

void CDlgNewGroup::accept() {
  const std::wstring name = nameEdit_->text().toStdWString();
  // The empty-name test comes first so it gets its own message; IsValidDbText then judges the
  // characters. The description is not checked.
  if (name.empty()) return ShowInvalidEntry(kEnterEveryValueText, nameEdit_);
  if (!IsValidDbText(name)) return RefuseField(kInvalidGroupNameText, nameEdit_);
  // The members are written only here, so after a cancel Name() and Description() return empty
  // strings.
  name_ = name;
  description_ = descriptionEdit_->text().toStdWString();
  QDialog::accept();
}

}  // namespace quillane
