#pragma once
// The Add A Client dialog (306): a client entered by hand, added to the
// database in the groups of the place it is added from.
#include <QDialog>
#include <string>

#include "dbserver/operations/Records.h"

class CComponentData;
class QCheckBox;
class QComboBox;
class QLineEdit;
class DbConnection;

namespace quillane {

inline constexpr int IDD_NEW_CLIENT = 306;
inline constexpr int IDC_MAC_ADDRESS = 326;
inline constexpr int IDC_IP_ADDRESS = 298;
inline constexpr int IDC_OS_LIST = 346;
inline constexpr int IDC_VENDOR_LIST = 347;
inline constexpr int IDC_MANAGE_SNMP = 378;

class CDlgNewClient : public QDialog {
 public:
  CDlgNewClient(DbConnection* database, CComponentData* scope, QWidget* parent = nullptr);

  // IDOK once the client was added, else IDCANCEL.
  int DoModal();
  // The record as OK would store it from what is entered now.
  CLIENTINFO MakeRecord() const;

 protected:
  void accept() override;

 private:
  void OnOSChanged();
  void FilterMacText(const QString& text);
  bool NeedsLicence() const;
  void AddGroupsOfCurrentNode(CLIENTINFO& client) const;
  // The database requires a client's subnet: the subnet of the database
  // that holds the client's address (its member address under its mask).
  // False when the subnets cannot be read.
  bool FindSubnet(CLIENTINFO& client) const;

  DbConnection* database_;
  CComponentData* scope_;
  QLineEdit* nameEdit_ = nullptr;
  QLineEdit* macEdit_ = nullptr;
  QLineEdit* ipEdit_ = nullptr;
  QLineEdit* mediaEdit_ = nullptr;
  QLineEdit* memoryEdit_ = nullptr;
  QComboBox* osList_ = nullptr;
  QComboBox* vendorList_ = nullptr;
  QLineEdit* ownerEdit_ = nullptr;
  QLineEdit* organizationEdit_ = nullptr;
  QLineEdit* licenceEdit_ = nullptr;
  QCheckBox* snmpBox_ = nullptr;
};

}  // namespace quillane
