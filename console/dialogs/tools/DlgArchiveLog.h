#pragma once
// Archive Log Entries (308): the audit-log entries of a time span are
// written to a text file by the database server, which then deletes them
// from the database. The span starts at the first entry and ends at the
// last one unless changed; the fields are separated by commas or tabs.
#include <string>

#include "console/dialogs/ConsoleDialog.h"
#include "platform/time/datetime.h"

class DbConnection;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTimeEdit;

namespace quillane {

inline constexpr int IDD_ARCHIVE_LOG = 308;
inline constexpr const wchar_t* kArchiveHelpTopic = L"Report Manager/Archiving_Log_Entries.htm";
inline constexpr const wchar_t* kArchiveFilter = L"Log Archive (*.txt)|*.txt|All Files (*.*)|*.*||";

class CDlgArchiveLog : public CConsoleDialog {
 public:
  CDlgArchiveLog(DbConnection* database, CComponentData* componentData, QWidget* parent = nullptr);

  // The start and the end as OK takes them: a date with the time of its
  // time picker, to the second.
  tolmira::time::DateTime Start() const;
  tolmira::time::DateTime End() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnBrowse();

  DbConnection* m_pDatabaseHandle;
  QLineEdit* m_fileName = nullptr;
  QDateEdit* m_startDate = nullptr;
  QTimeEdit* m_startTime = nullptr;
  QDateEdit* m_endDate = nullptr;
  QTimeEdit* m_endTime = nullptr;
  QRadioButton* m_commas = nullptr;
  QRadioButton* m_tabs = nullptr;
};

}  // namespace quillane
