/*
 * Builds the browser dialog: one list row per account, in the given order. OK stays disabled until
 * a row is current, and a double click accepts. Picked maps the current row back to accounts_ by
 * its index. That works because the rows are top-level items created in accounts_ order and
 * sorting is never enabled.
 */
#include "tools/netui2/UserBrowserDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace netui2 {

UserBrowserDialog::UserBrowserDialog(const QString& title, std::vector<Account> accounts, QWidget* parent)
    : QDialog(parent), accounts_(std::move(accounts)) {
  setObjectName("userBrowser");
  setWindowTitle(title);
  auto* prompt = new QLabel(tr("&Users and groups of this computer:"), this);
  list_ = new QTreeWidget(this);
  list_->setObjectName("accounts");
  // The buddy lets the label's &U shortcut move focus to the list.
  prompt->setBuddy(list_);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({tr("Name"), tr("Full name"), tr("Type")});
  for (const Account& account : accounts_) {
    new QTreeWidgetItem(list_, {QString::fromStdWString(account.name), QString::fromStdWString(account.fullName),
                                account.group ? tr("Group") : tr("User")});
  }
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName("ok");
  // The selection handler below enables OK once a row is current.
  ok->setEnabled(false);
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          [this, ok] { ok->setEnabled(list_->currentItem() != nullptr); });
  // A double click accepts the dialog directly, without going through the OK button.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  resize(460, 380);
}

std::optional<Account> UserBrowserDialog::Picked() const {
  QTreeWidgetItem* item = list_->currentItem();
  // Cancel, or closing the dialog, gives none even when a row is selected.
  if (result() != QDialog::Accepted || item == nullptr) return std::nullopt;
  // The row's top-level index equals the account's position in accounts_.
  return accounts_.at(static_cast<std::size_t>(list_->indexOfTopLevelItem(item)));
}

}  // namespace netui2
