#pragma once
// The console's credential prompt, shown where the system would show its
// "Enter Network Password" window: a user name and a password for the
// server named in the prompt. What is entered goes only to the caller and is
// never logged.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

namespace quillane {

class CDlgNetworkPassword : public QDialog {
 public:
  // `server` is named in the prompt; `user` fills the user field.
  CDlgNetworkPassword(const std::wstring& server, const std::wstring& user, QWidget* parent = nullptr);
  ~CDlgNetworkPassword() override;

  std::wstring User() const;
  std::wstring Password() const;
  std::wstring PromptText() const;

 private:
  QLabel* prompt_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
};

}  // namespace quillane
