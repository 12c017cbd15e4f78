#pragma once
// "Edit Subnet Broadcast Address" (256): adds or edits one row of table
// SUBNET, a subnet given by the address of one machine on it and its mask,
// the repository that serves it and a description. The row's key is the
// subnet's broadcast address. After the row is stored the dialog queues
// RefreshSubnets so that the service reloads its subnet list.
#include <QDialog>
#include <cstdint>
#include <vector>
#include <string>

#include "dbserver/com/IDatabaseComponent.h"

class CComponentData;
class CNode;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace quillane {

inline constexpr int IDD_EDIT_SUBNET = 256;

class CDlgEditSubnet : public QDialog {
 public:
  // A new subnet of the database.
  CDlgEditSubnet(DbConnection* db, CComponentData* componentData, QWidget* parent = nullptr);
  // The subnet of a subnet node; the node's own record is edited.
  CDlgEditSubnet(CNode* node, CComponentData* componentData, QWidget* parent = nullptr);

  // IDOK once the row is stored and RefreshSubnets queued; IDCANCEL when
  // cancelled or when the dialog could not open.
  int DoModal();

 protected:
  void accept() override;

 private:
  void Build();
  bool OnInitDialog();
  bool FillRepositories();
  void OnBitCountChanged(int bits);
  void OnMaskChanged();
  void Warn(const std::wstring& text);
  bool QueueRefreshSubnets();

  DbConnection* db_ = nullptr;
  CComponentData* componentData_ = nullptr;
  CNode* node_ = nullptr;
  SUBNETINFO ownRecord_;
  SUBNETINFO* record_ = &ownRecord_;
  std::wstring oldSubnet_;
  std::vector<SWREPINFO> repositories_;  // by name, as the list shows them
  bool newSubnet_ = true;
  bool updatingBits_ = false;

  QLineEdit* address_ = nullptr;
  QLineEdit* mask_ = nullptr;
  QSpinBox* bits_ = nullptr;
  QComboBox* repository_ = nullptr;
  QLineEdit* description_ = nullptr;
};

}  // namespace quillane
