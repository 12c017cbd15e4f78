#pragma once
// Page 4 of the default client configuration wizard (dialog 363): the
// clients of the chosen groups whose flash is too small for the image; they
// are left out of the configuration.
#include "console/controls/ScopeImages.h"
#include "platform/ui/property_sheet.h"

class QLabel;
class QTreeWidget;

namespace quillane {

class CPageDefaultSW4 : public tolmira::ui::PropertyPage {
 public:
  CPageDefaultSW4();

  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  QLabel* m_text;
  QTreeWidget* m_clients;
  ScopeImages m_images;
};

}  // namespace quillane
