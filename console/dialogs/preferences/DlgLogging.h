#pragma once
// Logging Options (307): which event categories of table LOGOPTIONS go to
// the audit log, one check box per category in five groups. OK stores them;
// no real-time command follows.
#include <array>

#include "console/dialogs/ConsoleDialog.h"
#include "dbserver/operations/Records.h"

class DbConnection;
class IDatabaseComponent;
class QCheckBox;

namespace quillane {

inline constexpr int IDD_LOGGING = 307;
inline constexpr const wchar_t* kLoggingHelpTopic = L"Configuration Manager/Preferences/Logging_Options.htm";
inline constexpr std::size_t kLogCategoryCount = 15;

class CDlgLogging : public CConsoleDialog {
 public:
  // A null handle shows the null-pointer message at once.
  CDlgLogging(DbConnection* database, CComponentData* componentData, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  DbConnection* m_pDatabaseHandle;
  IDatabaseComponent* m_pDatabase = nullptr;
  std::array<QCheckBox*, kLogCategoryCount> m_boxes{};
};

}  // namespace quillane
