/*
 * Runs the report wizard. It adds the pages in order, skipping the kind page when the kind is
 * preset, and it will not open without a database or the report right. The pages put their answers
 * into its public fields. Finish on page 4 or 5 calls CreateLogReport or CreateClientReport. Each
 * of these fills the report folder, stores the report through the database object, then reuses the
 * folder's node of the same name (compared without case) or creates one, copies the report into
 * that node and selects it.
 */
#include "console/wizards/reports/SheetReportWiz.h"

#include <QString>

#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "console/scope/rights/PermissionRefusal.h"
#include "console/tree/NodeTypes.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/reports/PageRepWiz1.h"
#include "console/wizards/reports/PageRepWiz2.h"
#include "console/wizards/reports/PageRepWiz3.h"
#include "console/wizards/reports/PageRepWiz4.h"
#include "console/wizards/reports/PageRepWiz5.h"
#include "platform/text/bounded_copy.h"

namespace quillane {

namespace {

constexpr const wchar_t* kNoReportRightText =
    L"You do not have permission to create or view reports.  Please contact your administrator to obtain "
    L"permission.";
constexpr std::int32_t kSavedReportImage = 14;


bool SameName(const wchar_t* node, const std::wstring& name) {
  // Names are compared without case, so "weekly" replaces the node of "Weekly".
  return QString::fromWCharArray(node).compare(ToQString(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

CSheetReportWiz::CSheetReportWiz(CComponentData* scope, bool kindPreset, QWidget* parent)
    : PropertySheet(L"Wizard", parent), m_pScope(scope), m_bKindPreset(kindPreset) {
  setObjectName("reportWizard");
  if (!m_bKindPreset) AddPage(new CPageRepWiz1(*this));
  AddPage(new CPageRepWiz2(*this));
  AddPage(new CPageRepWiz3(*this));
  AddPage(new CPageRepWiz4(*this));
  AddPage(new CPageRepWiz5(*this));
  SetWizardMode();
}

IDatabaseComponent* CSheetReportWiz::Database() const { return m_pScope != nullptr ? m_pScope->Database() : nullptr; }

DbConnection* CSheetReportWiz::GetDatabase() const {
  const CNode* current = m_pScope != nullptr ? m_pScope->GetCurrentNode() : nullptr;
  return current != nullptr ? current->m_pDatabaseHandle : nullptr;
}

int CSheetReportWiz::DoModal() {
  // Both the current node's connection and the database object must exist before the rights can be
  // read.
  if (GetDatabase() == nullptr || Database() == nullptr) {
    MsgBoxText(kNullPointerText, nullptr, kBoxError);
    return -1;
  }
  const CPermissions rights = ReadRights(Database(), GetDatabase());
  // A missing report right shows the refusal, and the sheet is never shown.
  if (!CheckPermission(rights, &CPermissions::REPORT, kNoReportRightText, ShowPermissionRefusal)) return -1;
  return PropertySheet::DoModal();
}

bool CSheetReportWiz::LoadUserList() {
  m_users.clear();
  std::list<PERMISSINFO>* users = nullptr;
  // m_users is cleared first, so a failed read leaves it empty.
  if (!Database()->GetUserPermissionList(GetDatabase(), &users) || users == nullptr) return false;
  for (const PERMISSINFO& user : *users) m_users.push_back(user.USERID);
  return true;
}

CNode* CSheetReportWiz::ReportFolder(std::int32_t folderType) const {
  CNode* current = m_pScope->GetCurrentNode();
  CNode* folder = current != nullptr ? current->FindNode(NODETYPE_REPORT_MANAGER, folderType) : nullptr;
  // Without a folder node under the current node, the scope object's own folder lookup is used,
  // and that node is not selected or expanded.
  if (folder == nullptr) return m_pScope->GetFolderNode(folderType);
  // The folder is filled before the report joins it.
  m_pScope->SelectAndExpand(folder);
  return folder;
}

CNode* CSheetReportWiz::ReportNode(CNode* folder, std::int32_t type, std::int32_t childItemType) const {
  // A report stored under the name of another replaced it: its node stays the one.
  for (const auto& child : folder->Children()) {
    if (SameName(child->m_szName, m_reportName)) {
      tolmira::text::copy_bounded(child->m_szDescription, std::wstring_view(m_reportDescription));
      return child.get();
    }
  }
  NODEINFO header{};
  tolmira::text::copy_bounded(header.szName, std::wstring_view(m_reportName));
  tolmira::text::copy_bounded(header.szDescription, std::wstring_view(m_reportDescription));
  header.nNodeType = type;
  header.nChildItemType = childItemType;
  header.pParent = folder;
  header.nImage = kSavedReportImage;
  return m_pScope->CreateNode(folder, &header, true, false);
}

void CSheetReportWiz::CreateLogReport() {
  CNode* folder = ReportFolder(NODETYPE_LOG_REPORTS);
  if (folder == nullptr) return;
  LOGREPORTINFO report;
  report.NAME = m_reportName;
  report.DESCRIPTION = m_reportDescription;
  report.USERID = m_userId;
  report.STARTTIME = m_startTime;
  report.ENDTIME = m_endTime;
  // On a refusal no node is created or changed; the reason is shown instead.
  if (!Database()->SetLogReport(GetDatabase(), &m_reportName, &report)) return ShowLastError(Database());
  CNode* node = ReportNode(folder, NODETYPE_LOG_REPORT, NODETYPE_LOG_ENTRY);
  node->SetLogReportInfo(report);
  m_pScope->SelectScopeNode(node);
}

void CSheetReportWiz::CreateClientReport() {
  CNode* folder = ReportFolder(NODETYPE_CLIENT_LISTINGS);
  if (folder == nullptr) return;
  const std::optional<tag_VIEWINFO> view = m_pScope->GetCurrentViewInfo(false);
  // A missing view or group shows the null-pointer message, and nothing is stored.
  if (!view || m_pGroupNode == nullptr) return MsgBoxText(kNullPointerText, nullptr, kBoxError);
  CLIENTREPORTINFO report;
  report.NAME = m_reportName;
  report.DESCRIPTION = m_reportDescription;
  report.VIEWNAME = view->VIEWNAME;
  // The group's names from level 1 down to the chosen group.
  const CNode* group = m_pGroupNode;
  // For a group whose node type is the Client Manager's plus 2, GROUP[1] gets the group's name and
  // GROUP[0] its parent's. The Client Manager itself gives level 0, so no group is set and the
  // listing covers the view.
  for (int level = m_pGroupNode->m_nNodeType - NODETYPE_CLIENT_MANAGER; level >= 1 && group != nullptr; --level) {
    report.GROUP[level - 1] = group->m_szName;
    group = group->m_pParent;
  }
  if (!Database()->SetClientReport(GetDatabase(), &m_reportName, &report)) return ShowLastError(Database());
  CNode* node = ReportNode(folder, NODETYPE_CLIENT_LISTING, NODETYPE_LISTED_CLIENT);
  node->SetClientReportInfo(report);
  m_pScope->SelectScopeNode(node);
}

}  // namespace quillane
