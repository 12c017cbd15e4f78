#pragma once
// Page 6 of the database set-up wizard (dialog 358): the database is ready.
#include "platform/ui/property_sheet.h"

namespace quillane {

class CPageDBWiz9 : public tolmira::ui::PropertyPage {
 public:
  static constexpr unsigned kFinishBitmap = 265;

  CPageDBWiz9();

  void OnSetActive() override;
  int OnWizardBack() override;
};

}  // namespace quillane
