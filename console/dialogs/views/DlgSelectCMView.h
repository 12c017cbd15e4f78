#pragma once
// The Select Client Manager View dialog (238): chooses the current client
// view among the views of the database, or makes a new one.
#include <QDialog>
#include <string>

class CComponentData;
class DbConnection;
class QComboBox;
class QPushButton;

namespace quillane {

inline constexpr int IDD_SELECT_CM_VIEW = 238;
inline constexpr int IDC_VIEW_LIST = 227;
inline constexpr int IDC_NEW_VIEW = 4;

class CDlgSelectCMView : public QDialog {
 public:
  CDlgSelectCMView(DbConnection* database, CComponentData* scope, QWidget* parent = nullptr);

  // IDOK with the chosen name, IDCANCEL, or IDC_VIEW_WIZARD for the view
  // wizard, with the name typed for a new view before it was asked for.
  int DoModal();
  std::wstring ViewName() const { return viewName_; }

 protected:
  void accept() override;

 private:
  // Reads the views again and selects `selected` (else the first entry);
  // false when the list cannot be read.
  bool FillViewList(const std::wstring& selected);
  void OnNewView();

  DbConnection* database_;
  CComponentData* scope_;
  QComboBox* views_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::wstring viewName_;
};

}  // namespace quillane
