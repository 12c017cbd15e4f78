/*
 * Helpers for the controls the package and category dialogs share. LayOutItemDialog builds the
 * read-only name and description rows, the Active box, the text and the button row, and returns
 * pointers to the fields in an ItemFields. ItemFields::Show fills those fields later from an
 * item's record. HasDialogObjects is the check each dialog runs before showing.
 */
#include "console/packages/PackageControls.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/app/QuillaneApp.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/DialogParts.h"
#include "console/packages/DialogButtons.h"
#include "console/packages/PackageRights.h"
#include "console/scope/ComponentData.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr int IDC_ACTIVE = 298;
constexpr int IDC_ITEM_NAME = 226;
constexpr int IDC_ITEM_DESCRIPTION = 229;
constexpr int kItemNameChars = 127;
constexpr int kItemDescriptionChars = 254;
constexpr int kItemDialogWidth = 380;

}  // namespace

// The owner becomes the edit's parent; setMaxLength caps typed and pasted text at maxChars.
QLineEdit* AddLineEdit(QWidget* owner, QFormLayout* form, const QString& label, const char* name, int id,
                       int maxChars) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(name);
  edit->setMaxLength(maxChars);
  tolmira::ui::SetControlId(edit, id);
  form->addRow(label, edit);
  return edit;
}

QCheckBox* AddActiveBox(QWidget* owner, QFormLayout* form) {
  // QObject::tr translates in the QObject context, not the dialog's.
  auto* active = new QCheckBox(QObject::tr("&Active"), owner);
  active->setObjectName("active");
  tolmira::ui::SetControlId(active, IDC_ACTIVE);
  form->addRow(active);
  return active;
}

QLabel* MakeText(QWidget* owner, const wchar_t* text) {
  auto* label = new QLabel(QString::fromWCharArray(text), owner);
  label->setObjectName("text");
  label->setWordWrap(true);
  return label;
}

void ItemFields::Show(const std::wstring& itemName, const std::wstring& itemDescription, BOOL itemActive,
                      DbConnection* db) {
  // Each call asks the database whether the current user is an administrator; any nonzero
  // itemActive checks the box.
  name->setText(QString::fromStdWString(itemName));
  description->setText(QString::fromStdWString(itemDescription));
  active->setChecked(itemActive != FALSE);
  active->setEnabled(CurrentUserIsAdministrator(GetQuillaneApp().m_pDatabase, db));
}

ItemFields LayOutItemDialog(QDialog* dialog, QLabel* text, CComponentData* scope, const wchar_t* helpTopic) {
  auto* form = new QFormLayout;
  // Braced initializers run left to right, so the form rows come out as name, description, then
  // Active.
  ItemFields fields{
      AddLineEdit(dialog, form, QObject::tr("Name:"), "name", IDC_ITEM_NAME, kItemNameChars),
      AddLineEdit(dialog, form, QObject::tr("Description:"), "description", IDC_ITEM_DESCRIPTION,
                  kItemDescriptionChars),
      AddActiveBox(dialog, form)};
  fields.name->setReadOnly(true);
  fields.description->setReadOnly(true);
  dialog->setMinimumWidth(kItemDialogWidth);
  // Creating the layout with the dialog installs it as the dialog's layout; addLayout then takes
  // ownership of the form.
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(text);
  layout->addLayout(form);
  layout->addLayout(MakeDialogButtons(dialog, scope, helpTopic));
  return fields;
}

bool HasDialogObjects(const CNode* node, const CComponentData* componentData, bool needsHandle) {
  if (node != nullptr && componentData != nullptr && GetQuillaneApp().m_pDatabase != nullptr &&
      (!needsHandle || node->m_pDatabaseHandle != nullptr)) {
    return true;
  }
  // The box has no parent window, because no dialog is shown yet.
  MsgBoxText(kNullPointerText, nullptr, kBoxError);
  return false;
}

}  // namespace quillane
