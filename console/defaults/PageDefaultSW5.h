#pragma once
// Page 5 of the default client configuration wizard (dialog 364): the
// stored configurations the new one would replace, with their clients.
#include "console/controls/ScopeImages.h"
#include "platform/ui/property_sheet.h"

class QCheckBox;
class QComboBox;
class QTreeWidget;

namespace quillane {

class CPageDefaultSW5 : public tolmira::ui::PropertyPage {
 public:
  CPageDefaultSW5();

  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  void FillClients();
  void UpdateButtons();

  QComboBox* m_matches;
  QTreeWidget* m_clients;
  QCheckBox* m_overwrite;
  ScopeImages m_images;
};

}  // namespace quillane
