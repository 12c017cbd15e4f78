#pragma once
// What every page of the report wizard shares: the caption "Report Wizard",
// the sheet it works for, and the instructions at the top of the page.
#include <QLabel>

#include "platform/ui/property_sheet.h"

namespace quillane {

class CSheetReportWiz;

class CReportWizardPage : public tolmira::ui::PropertyPage {
 protected:
  CReportWizardPage(CSheetReportWiz& sheet, int dialogId) : PropertyPage(L"Report Wizard", dialogId), m_sheet(sheet) {}

  // The page's instructions ("instructions"), for the top of its layout.
  QLabel* Instructions(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName("instructions");
    label->setWordWrap(true);
    return label;
  }

  CSheetReportWiz& m_sheet;
};

}  // namespace quillane
