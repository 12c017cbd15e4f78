#pragma once
// Page 3 of the database set-up wizard (dialog 313): the MASTER repository's
// location, for a database that has none, with the account the services
// connect its share with (it goes into swrep.ini).
#include "platform/ui/property_sheet.h"

class QLineEdit;

namespace quillane {

class CPageDBWiz4 : public tolmira::ui::PropertyPage {
 public:
  static constexpr int kMaxPath = 254;

  CPageDBWiz4();

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  // The folder browser; a chosen folder replaces the path, as a network
  // path when it lies below a share.
  void OnBrowse();

  QLineEdit* m_path;
  QLineEdit* m_user;
  QLineEdit* m_password;
};

}  // namespace quillane
