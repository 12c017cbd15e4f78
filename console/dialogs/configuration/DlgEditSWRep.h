#pragma once
// "Software Repository" (324): adds a repository (a row of table SWREPS),
// edits one, or gives a database without a MASTER repository its MASTER
// row. Passwords are stored scrambled; the plain texts live only in the
// dialog's fields and in what GetRepositoryLogon hands to the caller, which
// uses them to connect the share. Every repository stored queues
// RebuildBootFloppy.
#include <QDialog>
#include <cstdint>
#include <string>

#include "dbserver/com/IDatabaseComponent.h"

class CComponentData;
class CNode;
class QLineEdit;

namespace quillane {

inline constexpr int IDD_EDIT_SWREP = 324;
inline constexpr int IDC_SWREP_NOTE = 418;

class CDlgEditSWRep : public QDialog {
 public:
  // A new repository of the database.
  CDlgEditSWRep(DbConnection* db, CComponentData* componentData, QWidget* parent = nullptr);
  // The repository of a repository node.
  CDlgEditSWRep(CNode* node, CComponentData* componentData, QWidget* parent = nullptr);
  // The MASTER repository of a database that has none: the dialog opens the
  // database of the connection record itself while it runs.
  CDlgEditSWRep(DBCONNECTINFO* connectInfo, CComponentData* componentData, QWidget* parent = nullptr);
  ~CDlgEditSWRep() override;

  // IDOK once the row is stored; IDCANCEL when cancelled or when the dialog
  // could not open.
  int DoModal();

  // The entered location, Windows user and plain Windows password.
  void GetRepositoryLogon(std::wstring& path, std::wstring& user, std::wstring& password) const;

 protected:
  void accept() override;
  void reject() override;

 private:
  void Build();
  bool OnInitDialog();
  void Fill(const SWREPINFO& repository);
  // The checks of OK in order; false after the first failure's message.
  bool CheckFields();
  // The MASTER location moved: asks for a local folder or for confirmation.
  bool ConfirmMasterMove(std::wstring& localFolder);
  void AfterStore(const std::wstring& localFolder);
  void CloseOwnDatabase();
  void Warn(const std::wstring& text);
  // The warning, then the field (when given) gets the focus with its text
  // selected; always false.
  bool Refuse(const std::wstring& text, QLineEdit* field = nullptr);

  CComponentData* componentData_ = nullptr;
  DbConnection* db_ = nullptr;
  CNode* node_ = nullptr;
  DBCONNECTINFO* connectInfo_ = nullptr;
  std::int32_t repositoryId_ = 0;
  std::wstring openedLocation_;
  bool openedDatabase_ = false;
  bool masterMode_ = false;

  QLineEdit* name_ = nullptr;
  QLineEdit* location_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* verification_ = nullptr;
  QLineEdit* ftpLocation_ = nullptr;
  QLineEdit* ftpUser_ = nullptr;
  QLineEdit* ftpPassword_ = nullptr;
  QLineEdit* ftpVerification_ = nullptr;
};

}  // namespace quillane
