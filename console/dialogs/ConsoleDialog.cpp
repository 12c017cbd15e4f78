/*
 * Base for the console's modal dialogs that have an OK / Cancel / Help row. The constructor gives
 * the dialog its control id, object name and caption, and keeps the caption from being cut off.
 * DoModal calls the subclass's OnInitDialog before anything is shown and runs the dialog only when
 * that succeeds. The OK button of AddButtonRow calls the subclass's OnOK, so the subclass decides
 * when accept() closes the dialog.
 */
#include "console/dialogs/ConsoleDialog.h"

#include <QBoxLayout>
#include <QPushButton>

#include "console/controls/ConsoleIcons.h"
#include "console/dialogs/DialogParts.h"
#include "console/scope/ComponentData.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"
#include "platform/ui/whole_caption.h"

namespace quillane {

namespace {

// Edge length in pixels of the browse button's icon.
constexpr int kSmallIcon = 16;

}  // namespace

CConsoleDialog::CConsoleDialog(int dialogId, const char* objectName, const QString& caption,
                               CComponentData* componentData, const wchar_t* helpTopic, QWidget* parent)
    : QDialog(parent), m_pComponentData(componentData), m_helpTopic(helpTopic) {
  setObjectName(objectName);
  tolmira::ui::SetControlId(this, dialogId);
  setWindowTitle(caption);
  tolmira::ui::KeepCaptionWhole(this);
}

int CConsoleDialog::DoModal() {
  if (!OnInitDialog()) return -1;
  // Maps Qt's result onto the message-box ids that callers compare against.
  return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

void CConsoleDialog::AddButtonRow(QBoxLayout* layout) {
  // The row is given the member help topic and scope, so Help on every dialog built this way goes
  // through the same component data.
  layout->addLayout(MakeDialogButtons(this, m_pComponentData, m_helpTopic, [this] { OnOK(); }));
}

QPushButton* MakeBrowseButton(QWidget* parent, const char* objectName) {
  auto* browse = new QPushButton(QObject::tr("&..."), parent);
  browse->setObjectName(objectName);
  browse->setIcon(LoadConsoleIcon(kBrowseIcon));
  browse->setIconSize(QSize(kSmallIcon, kSmallIcon));
  // Without auto-default, Enter in a field still goes to the dialog's default OK button and not to
  // browse.
  browse->setAutoDefault(false);
  // Fixed width of the button's own height plus 8, so the button stays nearly square; a hint
  // height of 23 gives 31.
  browse->setFixedWidth(browse->sizeHint().height() + 8);
  return browse;
}

}  // namespace quillane
