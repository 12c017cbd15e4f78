#pragma once
// Page 2 of the default client configuration wizard (dialog 361): the
// ordered default software packages.
#include "platform/ui/property_sheet.h"

namespace quillane {

class CListCtrlEx;

class CPageDefaultSW2 : public tolmira::ui::PropertyPage {
 public:
  CPageDefaultSW2();

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  CListCtrlEx* m_list;
  bool m_bFilled = false;
};

}  // namespace quillane
