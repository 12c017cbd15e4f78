/*
 * Builds the first page of the report wizard. It offers two radio buttons, a client listing or a
 * log report, and on Next it writes the choice into the sheet's m_nReportKind. Page 2 reads that
 * kind later to choose the page that follows it.
 */
#include "console/wizards/reports/PageRepWiz1.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "console/wizards/WizardControls.h"
#include "console/wizards/reports/SheetReportWiz.h"

namespace quillane {

CPageRepWiz1::CPageRepWiz1(CSheetReportWiz& sheet) : CReportWizardPage(sheet, IDD_REPORT_WIZARD_1) {
  m_clientListing = Named(new QRadioButton(tr("&Client Listing"), this), "clientListing");
  m_logReport = Named(new QRadioButton(tr("&Log Report"), this), "logReport");
  // Log report starts checked, which matches the sheet's default kind, so Next without a click
  // keeps that default.
  m_logReport->setChecked(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Instructions(tr("Choose the kind of report to create.  A client listing lists the clients of a "
                                    "group of a view; a log report lists entries of the audit log.")));
  layout->addWidget(m_clientListing);
  layout->addWidget(m_logReport);
  layout->addStretch();
}

void CPageRepWiz1::OnSetActive() { m_sheet.SetWizardButtons(tolmira::ui::PSWIZB_NEXT); }

int CPageRepWiz1::OnWizardNext() {
  m_sheet.m_nReportKind = m_clientListing->isChecked() ? kClientListing : kLogReport;
  return tolmira::ui::kWizardAdjacentPage;
}

}  // namespace quillane
