#pragma once
// SNMP Settings (316): the four SNMP parameters of the current node's
// database edited together: retries, time-out and the Get and Set
// communities. OK writes back the whole PARAMTR record read on opening with
// these four changed, and queues RefreshParameters. The communities are
// never logged.
#include <optional>
#include <string>

#include "console/dialogs/ConsoleDialog.h"
#include "dbserver/operations/Records.h"

class DbConnection;
class QLabel;
class QLineEdit;

namespace quillane {

inline constexpr int IDD_EDIT_SNMP = 316;
inline constexpr const wchar_t* kSNMPHelpTopic = L"Configuration Manager/Preferences/SNMP_Settings.htm";
inline constexpr int kCommunityChars = 16;

class CDlgEditSNMP : public CConsoleDialog {
 public:
  explicit CDlgEditSNMP(CComponentData* componentData, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  DbConnection* m_pDatabaseHandle = nullptr;
  // The record read on opening; none when it could not be read.
  std::optional<PARAMTRINFO> m_parameters;

  QLineEdit* m_retries = nullptr;
  QLineEdit* m_timeout = nullptr;
  QLineEdit* m_getCommunity = nullptr;
  QLineEdit* m_setCommunity = nullptr;
};

}  // namespace quillane
