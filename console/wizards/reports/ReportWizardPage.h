#pragma once
// What every page of the report wizard shares: the caption "Report Wizard"
// and the sheet it works for.
#include "platform/ui/property_sheet.h"

namespace quillane {

class CSheetReportWiz;

class CReportWizardPage : public tolmira::ui::PropertyPage {
 protected:
  CReportWizardPage(CSheetReportWiz& sheet, int dialogId) : PropertyPage(L"Report Wizard", dialogId), m_sheet(sheet) {}

  CSheetReportWiz& m_sheet;
};

}  // namespace quillane
