// The report wizard, run from the Report Manager and its report folders.
#include "console/scope/ComponentData.h"
#include "console/scope/services/ReportFolders.h"
#include "console/tree/NodeTypes.h"
#include "console/wizards/reports/SheetReportWiz.h"
#include "platform/ui/property_sheet.h"

namespace {

// The report kind that a report folder of this type presets, -1 for none.
int PresetReportKind(std::int32_t nodeType) {
  switch (nodeType) {
    case NODETYPE_CLIENT_LISTINGS: return quillane::kClientListing;
    case kPendingUpdateReports: return quillane::kPendingUpdatesReport;
    case NODETYPE_LOG_REPORTS: return quillane::kLogReport;
    case kPackageReports: return quillane::kSoftwarePackagesReport;
    case kConfigurationReports: return quillane::kDatabaseConfigurationReport;
    default: return -1;
  }
}

}  // namespace

void CComponentData::OnNewReport() {
  if (m_pCurrentNode == nullptr) return ShowNullPointer();
  const std::int32_t type = m_pCurrentNode->m_nNodeType;
  CNode* current = m_pCurrentNode;
  quillane::CSheetReportWiz wizard(this, type != NODETYPE_REPORT_MANAGER, nullptr);
  if (const int kind = PresetReportKind(type); kind >= 0) wizard.m_nReportKind = kind;
  // The folder shown lists the new report among its items, as the
  // platform's console lists a new scope item below the one shown.
  if (wizard.DoModal() == tolmira::ui::ID_WIZFINISH) UpdateResultPane(current);
}
