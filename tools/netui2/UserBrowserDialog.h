#pragma once
// The dialog of the user browser: a list of the accounts (name, full name,
// user or group) with OK and Cancel; OK needs a selected account.
#include <QDialog>
#include <optional>
#include <vector>

#include "tools/netui2/AccountList.h"

class QTreeWidget;

namespace netui2 {

class UserBrowserDialog : public QDialog {
 public:
  UserBrowserDialog(const QString& title, std::vector<Account> accounts, QWidget* parent = nullptr);

  // The account chosen with OK; none before.
  std::optional<Account> Picked() const;

 private:
  std::vector<Account> accounts_;
  QTreeWidget* list_ = nullptr;
};

}  // namespace netui2
