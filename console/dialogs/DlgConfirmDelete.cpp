/*
 * Confirm Delete dialog that asks Yes / No / Yes to All before a tree node is removed or deleted.
 * ConfirmationFor picks a wording and caption from the node's type. DoModal fills the label and
 * title just before showing the dialog, so SetNode must come first. Each button ends the dialog
 * with its own id, and DoModal returns that id.
 */
#include "console/dialogs/DlgConfirmDelete.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

// Strings 585, 586 and 624.
constexpr const wchar_t* kRemoveText = L"Are you sure you want to remove the %s \"%s\" from the MMC console?";
constexpr const wchar_t* kDeleteText = L"Are you sure you want to delete the %s \"%s\"?";
constexpr const wchar_t* kDeleteUpdateText =
    L"Are you sure you want to delete the update for client \"%s\" scheduled for %s?";
constexpr const wchar_t* kRemoveCaption = L"Confirm Remove";
constexpr const wchar_t* kDeleteCaption = L"Confirm Delete";

// The message text and caption for one node; caption points at one of the static caption strings.
struct Confirmation {
  std::wstring text;
  const wchar_t* caption;
};

// "Remove" wording, with the Confirm Remove caption, for nodes that leave only the console view.
Confirmation Removing(const wchar_t* kind, const CNode& node) {
  return {tolmira::text::format(kRemoveText, kind, node.m_szName), kRemoveCaption};
}

// "Delete" wording, with the Confirm Delete caption, for nodes whose data is deleted.
Confirmation Deleting(const wchar_t* kind, const CNode& node) {
  return {tolmira::text::format(kDeleteText, kind, node.m_szName), kDeleteCaption};
}

// Node types not listed give no confirmation, and DoModal then answers No without showing
// anything.
std::optional<Confirmation> ConfirmationFor(const CNode& node) {
  switch (node.m_nNodeType) {
    case NODETYPE_DATABASE:
      return Removing(L"database", node);
    case NODETYPE_CLIENT:
      return Deleting(L"client", node);
    case NODETYPE_UPDATE:
      // An update is named by its client name, with column 0 of the node's row as the scheduled
      // time.
      return Confirmation{tolmira::text::format(kDeleteUpdateText, node.m_szName, node.GetColumnText(0)),
                          kDeleteCaption};
    case NODETYPE_CLIENT_LISTING:
    // Client listings and log reports share the same "Report" wording.
    case NODETYPE_LOG_REPORT:
      return Removing(L"Report", node);
    case NODETYPE_USER:
      return Deleting(L"user", node);
    case NODETYPE_SUBNET:
      return Removing(L"Subnet", node);
    case NODETYPE_VIEW:
      return Deleting(L"view", node);
    case NODETYPE_REPOSITORY:
      return Removing(L"Software Repository", node);
    case NODETYPE_DEFAULT_IMAGE:
      return Removing(L"Default Software Configuration", node);
    case NODETYPE_IP_RANGE:
      return Removing(L"IP Range", node);
    default:
      return std::nullopt;
  }
}

QPushButton* AddButton(QDialog* dialog, QHBoxLayout* row, const char* name, const QString& text, int id) {
  auto* button = new QPushButton(text, dialog);
  button->setObjectName(name);
  tolmira::ui::SetControlId(button, id);
  // done(id) makes exec() return this button's id, so the caller reads IDYES, IDNO or
  // IDC_YES_TO_ALL straight from DoModal.
  QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id] { dialog->done(id); });
  row->addWidget(button);
  return button;
}

}  // namespace

CDlgConfirmDelete::CDlgConfirmDelete(bool hideYesToAll, QWidget* parent) : QDialog(parent) {
  setObjectName("confirmDelete");
  tolmira::ui::SetControlId(this, IDD_CONFIRM_DELETE);
  text_ = new QLabel(this);
  text_->setObjectName("text");
  text_->setWordWrap(true);
  tolmira::ui::SetControlId(text_, IDC_CONFIRM_TEXT);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  yesToAll_ = AddButton(this, buttons, "yesToAll", tr("Yes to &All"), IDC_YES_TO_ALL);
  // Yes to All is only hidden, not left out, so its control still exists for a single node.
  yesToAll_->setVisible(!hideYesToAll);
  AddButton(this, buttons, "yes", tr("&Yes"), tolmira::ui::IDYES);
  QPushButton* no = AddButton(this, buttons, "no", tr("&No"), tolmira::ui::IDNO);
  // No is the default and has the focus, so pressing Enter answers No rather than deleting.
  no->setDefault(true);
  no->setFocus();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(buttons);
}

// Reads back the text that DoModal put into the label; it is empty until DoModal has run with a
// node it knows.
std::wstring CDlgConfirmDelete::MessageText() const { return text_->text().toStdWString(); }

int CDlgConfirmDelete::DoModal() {
  // A null node is treated the same as an unknown type.
  const std::optional<Confirmation> confirmation = node_ != nullptr ? ConfirmationFor(*node_) : std::nullopt;
  if (!confirmation) return tolmira::ui::IDNO;
  text_->setText(QString::fromStdWString(confirmation->text));
  setWindowTitle(QString::fromWCharArray(confirmation->caption));
  const int result = exec();
  // Closing the dialog counts as No.
  return result == QDialog::Rejected ? tolmira::ui::IDNO : result;
}

}  // namespace quillane
