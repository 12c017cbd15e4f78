#pragma once
// The Client Group dialog (279): names a new client group of a group type.
// The caller creates the group from the name and description it returns.
#include <QDialog>
#include <string>

class CComponentData;
class QLineEdit;

namespace quillane {

inline constexpr int IDD_NEW_GROUP = 279;
inline constexpr int IDC_GROUP_TYPE = 361;
inline constexpr int IDC_NAME = 226;
inline constexpr int IDC_DESCRIPTION = 229;

class CDlgNewGroup : public QDialog {
 public:
  CDlgNewGroup(const std::wstring& groupType, CComponentData* scope, QWidget* parent = nullptr);

  // IDOK or IDCANCEL; nothing shows without the scope-pane object.
  int DoModal();
  std::wstring Name() const { return name_; }
  std::wstring Description() const { return description_; }

 protected:
  // Checks the name; the dialog stays open on a refusal.
  void accept() override;

 private:
  CComponentData* scope_;
  QLineEdit* nameEdit_ = nullptr;
  QLineEdit* descriptionEdit_ = nullptr;
  std::wstring name_;
  std::wstring description_;
};

}  // namespace quillane
