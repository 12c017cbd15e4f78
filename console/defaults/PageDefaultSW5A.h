#pragma once
// Page 6 of the default client configuration wizard (dialog 377): remote
// repositories need the image and packages copied by hand.
#include "platform/ui/property_sheet.h"

namespace quillane {

class CPageDefaultSW5A : public tolmira::ui::PropertyPage {
 public:
  CPageDefaultSW5A();

  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;
};

}  // namespace quillane
