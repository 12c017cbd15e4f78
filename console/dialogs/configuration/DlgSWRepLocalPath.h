#pragma once
// "Software Repository Location" (374): asks for the local folder of the
// MASTER repository when its location moves to a share of this computer.
#include <QDialog>
#include <string>

class CComponentData;
class QLineEdit;

namespace quillane {

inline constexpr int IDD_SWREP_LOCAL_PATH = 374;

class CDlgSWRepLocalPath : public QDialog {
 public:
  explicit CDlgSWRepLocalPath(CComponentData* componentData, QWidget* parent = nullptr);

  // IDOK with the folder chosen, IDCANCEL.
  int DoModal();
  // After IDOK: the folder, without trailing backslashes.
  const std::wstring& Result() const { return result_; }

 protected:
  void accept() override;

 private:
  void OnBrowse();

  CComponentData* componentData_ = nullptr;
  QLineEdit* path_ = nullptr;
  std::wstring result_;
};

}  // namespace quillane
