#pragma once
// What every page of the view wizard shares: the caption "View Wizard", the
// wizard bitmap down the left side, the column beside it where the page
// lays out its controls, and the sheet the page works for.
#include "platform/ui/property_sheet.h"

class QVBoxLayout;

namespace quillane {

class CSheetViewWiz;

inline constexpr int IDB_VIEW_WIZARD = 2293;

class CViewWizardPage : public tolmira::ui::PropertyPage {
 protected:
  CViewWizardPage(CSheetViewWiz& sheet, int dialogId);

  QVBoxLayout* Body() const { return m_body; }
  void SetButtons(unsigned flags);

  CSheetViewWiz& m_sheet;

 private:
  QVBoxLayout* m_body = nullptr;
};

}  // namespace quillane
