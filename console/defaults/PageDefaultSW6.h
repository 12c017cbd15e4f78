#pragma once
// Page 7 of the default client configuration wizard (dialog 365): the
// summary; Finish saves the configuration.
#include <string>

#include "platform/ui/property_sheet.h"

class QPlainTextEdit;

namespace quillane {

class CSheetDefaultSW;

class CPageDefaultSW6 : public tolmira::ui::PropertyPage {
 public:
  CPageDefaultSW6();

  void OnSetActive() override;
  int OnWizardBack() override;
  bool OnWizardFinish() override;

 private:
  QPlainTextEdit* m_summary;
};

// The summary of what the sheet is about to save, with CR LF line ends.
std::wstring DefaultConfigurationSummary(const CSheetDefaultSW& sheet);

}  // namespace quillane
