#pragma once
// Change Client Network Settings (378): shows one client's stored network
// values, and on OK or Preview turns what differs into the "SN" script line
// (NetSettingsLine.h). It does not touch the database; the caller writes
// the line into a temporary script and queues it for the client.
//
// A typed default domain or speed that holds a line break or a double quote
// would end the script line or add one: OK and Preview refuse it with a
// message and the dialog stays open.
#include <QDialog>
#include <string>

#include "console/dialogs/NetSettingsLine.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quillane {

class IPAddressField;

inline constexpr int IDD_QUICKGUI_NETSETTINGS = 378;
inline constexpr int IDC_NET_IPADDRESS = 415;
inline constexpr int IDC_NET_DHCP = 416;
inline constexpr int IDC_NET_SUBNET = 417;
inline constexpr int IDC_NET_GATEWAY = 418;
inline constexpr int IDC_NET_WINS2 = 420;
inline constexpr int IDC_NET_DNS1 = 422;
inline constexpr int IDC_NET_DNS2 = 425;
inline constexpr int IDC_NET_WINS1 = 426;
inline constexpr int IDC_NET_REBOOT = 437;
inline constexpr int IDC_NET_SPEED = 438;
inline constexpr int IDC_NET_DEFDOMAIN = 439;
inline constexpr int IDC_NET_DNS = 444;
inline constexpr int IDC_NET_WINS = 445;
inline constexpr int IDC_NET_PREVIEW = 446;

class CDlgQuickGuiNetSettings : public QDialog {
 public:
  // The fields are filled from `client`, the client's stored record.
  explicit CDlgQuickGuiNetSettings(const CLIENTINFO& client, QWidget* owner = nullptr);

  // IDOK after OK, IDCANCEL after Cancel.
  int DoModal();

  // The latest build: whether it produced a parameter, and the line.
  bool Changed() const { return result_.changed; }
  const std::wstring& Line() const { return result_.line; }

 protected:
  void accept() override;

 private:
  void OnInitDialog();
  void OnPreview();
  // Builds the line from the fields; false (after the refusal) when a
  // typed value cannot go into a script line.
  bool BuildLine();
  NetSettingsEntry Entry() const;

  CLIENTINFO client_;
  NetSettingsLine result_;
  IPAddressField* dhcp_ = nullptr;
  IPAddressField* ip_ = nullptr;
  IPAddressField* subnet_ = nullptr;
  IPAddressField* gateway_ = nullptr;
  QComboBox* speed_ = nullptr;
  QCheckBox* dns_ = nullptr;
  QLineEdit* defDomain_ = nullptr;
  IPAddressField* dns1_ = nullptr;
  IPAddressField* dns2_ = nullptr;
  QCheckBox* wins_ = nullptr;
  IPAddressField* wins1_ = nullptr;
  IPAddressField* wins2_ = nullptr;
  QCheckBox* reboot_ = nullptr;
};

}  // namespace quillane
