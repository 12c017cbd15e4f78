#pragma once
// Page 2 of the database set-up wizard (dialog 301): the kind of database
// and where it is (an SQLite file, or a PostgreSQL server
// "MACHINE[:PORT][/DATABASE]"). Next connects; a database without a MASTER
// repository path has the service restarted once, so that it imports
// swrep.ini.
#include <string>

#include "platform/ui/property_sheet.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace quillane {

class CPageDBWiz3 : public tolmira::ui::PropertyPage {
 public:
  static constexpr int kMaxServer = 254;

  CPageDBWiz3();

  void OnSetActive() override;
  int OnWizardNext() override;

  // The status line under the server field.
  void SetStatusText(const std::wstring& text);

 private:
  void UpdateButtons();

  QRadioButton* m_sqlite;
  QRadioButton* m_postgresql;
  QLineEdit* m_server;
  QLabel* m_status;
  bool m_bRestarted = false;
};

}  // namespace quillane
