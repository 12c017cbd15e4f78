#pragma once
// The Client Manager View dialog (241): creates a client view or edits one,
// by name, up to three levels of group types and the public mark.
#include <QDialog>
#include <array>
#include <string>

#include "console/dialogs/views/ViewLevels.h"
#include "dbserver/operations/Records.h"

class CComponentData;
class CNode;
class DbConnection;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quillane {

inline constexpr int IDD_NEW_CM_VIEW = 241;
inline constexpr int IDC_VIEW_WIZARD = 337;
inline constexpr int IDC_PUBLIC_VIEW = 242;
inline constexpr int IDC_VIEW_TEXT = 360;

class CDlgNewCMView : public QDialog {
 public:
  // A new view of the database.
  CDlgNewCMView(DbConnection* database, CComponentData* scope, QWidget* parent = nullptr);
  // The view of a view node.
  CDlgNewCMView(CNode* viewNode, CComponentData* scope, QWidget* parent = nullptr);

  // IDOK once the view was stored, IDCANCEL, IDC_VIEW_WIZARD for the view
  // wizard, or -1 when the user may not change views.
  int DoModal();
  // The name in the name field, as typed.
  std::wstring ViewName() const;

 protected:
  void accept() override;

 private:
  void Build();
  bool FillLevelLists();
  // The view to replace after the question, or none when the user said No.
  std::optional<std::wstring> ViewToReplace(const std::wstring& name);
  // The chosen levels' labels, empty for an unused level.
  std::array<std::wstring, 3> LevelLabels() const;
  bool CheckLevels();
  tag_VIEWINFO MakeRecord(const std::wstring& name) const;

  DbConnection* database_;
  CNode* viewNode_;
  CComponentData* scope_;
  std::wstring startName_;
  bool administrator_ = false;
  QLineEdit* nameEdit_ = nullptr;
  std::array<QComboBox*, 3> levels_{};
  QCheckBox* publicBox_ = nullptr;
  QLabel* text_ = nullptr;
  QWidget* wizardButton_ = nullptr;
};

}  // namespace quillane
