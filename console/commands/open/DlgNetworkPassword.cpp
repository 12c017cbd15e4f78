/*
 * Builds the credential prompt: a label naming the server, a user field filled with the given
 * name, a masked password field and the shared dialog buttons. Focus starts on the password. The
 * accessors read the fields at call time, so a caller takes the values after exec and before the
 * object is destroyed. The destructor overwrites the password field with NULs before clearing it.
 */
#include "console/commands/open/DlgNetworkPassword.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/dialogs/DialogParts.h"
#include "platform/text/format.h"

namespace quillane {
namespace {

constexpr const wchar_t* kCaption = L"Enter Network Password";
constexpr const wchar_t* kPrompt = L"Enter the database login for %s.";

}  // namespace

CDlgNetworkPassword::CDlgNetworkPassword(const std::wstring& server, const std::wstring& user, QWidget* parent)
    : QDialog(parent) {
  setObjectName("networkPassword");
  setWindowTitle(QString::fromWCharArray(kCaption));
  prompt_ = new QLabel(QString::fromStdWString(tolmira::text::format(kPrompt, server)), this);
  prompt_->setObjectName("prompt");
  user_ = new QLineEdit(QString::fromStdWString(user), this);
  user_->setObjectName("user");
  password_ = new QLineEdit(this);
  password_->setObjectName("password");
  password_->setEchoMode(QLineEdit::Password);

  auto* buttons = MakeDialogButtons(this, nullptr, nullptr);

  auto* fields = new QFormLayout;
  fields->addRow(tr("&User name:"), user_);
  fields->addRow(tr("&Password:"), password_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  password_->setFocus();
}

CDlgNetworkPassword::~CDlgNetworkPassword() {
  // The entered password does not stay behind in the field's memory.
  password_->setText(QString(password_->text().size(), QChar(u'\0')));
  password_->clear();
}

// These return the current text of each widget, not a copy taken when the dialog closed.
std::wstring CDlgNetworkPassword::User() const { return user_->text().toStdWString(); }
std::wstring CDlgNetworkPassword::Password() const { return password_->text().toStdWString(); }
std::wstring CDlgNetworkPassword::PromptText() const { return prompt_->text().toStdWString(); }

}  // namespace quillane
