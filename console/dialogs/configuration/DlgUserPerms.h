#pragma once
// "User Permissions" (263): edits the administrator flag and the rights of
// one user of the database (a row of table PERMISS). It keeps the database
// from being left without an administrator, and asks before the console's
// own user gives up the administrator flag.
#include <QDialog>
#include <vector>

#include "dbserver/com/IDatabaseComponent.h"

class CComponentData;
class CNode;
class QCheckBox;

namespace quillane {

inline constexpr int IDD_USER_PERMS = 263;

class CDlgUserPerms : public QDialog {
 public:
  CDlgUserPerms(CNode* userNode, CComponentData* componentData, QWidget* parent = nullptr);

  // IDOK when the row was stored; the node's record is not changed.
  int DoModal();

 protected:
  void accept() override;

 private:
  struct RightBox {
    BOOL PERMISSINFO::*field;
    QCheckBox* box;
  };

  bool OnInitDialog();
  void EnableRights();
  // Another user than `userId` (compared with case) holds ADMIN; false
  // after the message when that is not so or the list cannot be read.
  bool AnotherAdministrator(const std::wstring& userId);

  CNode* node_ = nullptr;
  CComponentData* componentData_ = nullptr;
  QCheckBox* administrator_ = nullptr;
  std::vector<RightBox> rights_;
};

}  // namespace quillane
