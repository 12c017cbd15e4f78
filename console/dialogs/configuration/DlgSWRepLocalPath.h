#pragma once
// "Software Repository Location" (374): asks for the local folder of the
// MASTER repository when its location moves to a share of this computer.
#include <QDialog>
#include <string>

class QLineEdit;

namespace quillane {

inline constexpr int IDD_SWREP_LOCAL_PATH = 374;

class CDlgSWRepLocalPath : public QDialog {
 public:
  explicit CDlgSWRepLocalPath(QWidget* parent = nullptr);

  int DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }
  // After IDOK: the folder, without trailing backslashes.
  const std::wstring& Result() const { return result_; }

 protected:
  void accept() override;

 private:
  void OnBrowse();

  QLineEdit* path_ = nullptr;
  std::wstring result_;
};

}  // namespace quillane
