#pragma once
// Page 1 of the database set-up wizard (dialog 257): the name and the
// description of the new database node.
#include "platform/ui/property_sheet.h"

class QLineEdit;

namespace quillane {

class CPageDBWiz1 : public tolmira::ui::PropertyPage {
 public:
  static constexpr int kMaxName = 127;
  static constexpr int kMaxDescription = 254;

  CPageDBWiz1();

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  void UpdateButtons();

  QLineEdit* m_name;
  QLineEdit* m_description;
};

}  // namespace quillane
