#pragma once
// The Edit Group Type dialog (352): the display name and description of a
// group type, stored through the database object when OK is pressed.
#include <QDialog>

class CComponentData;
class CNode;
class QLineEdit;

namespace quillane {

inline constexpr int IDD_EDIT_GROUP_TYPE = 352;

class CDlgEditGroupType : public QDialog {
 public:
  // `node`: a group-type node with its record and database handle.
  CDlgEditGroupType(CNode* node, CComponentData* scope, QWidget* parent = nullptr);

  // IDOK once the database holds the change, else IDCANCEL; nothing shows
  // without the node's record or the scope-pane object.
  int DoModal();

 protected:
  void accept() override;

 private:
  CNode* node_;
  CComponentData* scope_;
  QLineEdit* nameEdit_ = nullptr;
  QLineEdit* descriptionEdit_ = nullptr;
};

}  // namespace quillane
