#pragma once
// Page 4 of the database set-up wizard (dialog 356), for a database never
// set up: its users. The console user is its first administrator already;
// every user added here becomes an administrator with every right when the
// set-up is stored (after the subnet page).
#include "platform/ui/property_sheet.h"

class QListWidget;

namespace quillane {

class CPageDBWiz7 : public tolmira::ui::PropertyPage {
 public:
  CPageDBWiz7();

  void OnSetActive() override;
  int OnWizardBack() override;

 private:
  void OnAddUser();
  // The database's users, then those still to be stored.
  void FillList();

  QListWidget* m_list;
};

}  // namespace quillane
