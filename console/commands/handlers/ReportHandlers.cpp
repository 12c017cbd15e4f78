// The report wizard, run from the Report Manager and its report folders.
#include "console/scope/ComponentData.h"
#include "console/scope/services/ReportFolders.h"
#include "console/tree/NodeTypes.h"
#include "console/wizards/reports/SheetReportWiz.h"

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
  quillane::CSheetReportWiz wizard(this, type != NODETYPE_REPORT_MANAGER, nullptr);
  if (const int kind = PresetReportKind(type); kind >= 0) wizard.m_nReportKind = kind;
  wizard.DoModal();
}
