#pragma once
// CSheetReportWiz: the report wizard. It defines a saved report, a client
// listing (the clients of one group of the user's view) or a log report
// (the audit log of a time range, of one user or all), stores it through
// the database object and adds its node under the Report Manager's folder.
#include <string>
#include <vector>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/time/datetime.h"
#include "platform/ui/property_sheet.h"

class CComponentData;
class CNode;

namespace quillane {

// The kinds of report; only a client listing and a log report can be made.
enum ReportKind : int {
  kClientListing = 0,
  kPendingUpdatesReport = 1,
  kLogReport = 2,
  kSoftwarePackagesReport = 3,
  kDatabaseConfigurationReport = 4,
};

class CSheetReportWiz : public tolmira::ui::PropertySheet {
 public:
  // Without a preset kind the wizard begins with the type page.
  CSheetReportWiz(CComponentData* scope, bool kindPreset, QWidget* parent);

  // ID_WIZFINISH or IDCANCEL; -1 when the current node has no database
  // (the null-pointer message) or the user may not make reports (the
  // refusal).
  int DoModal();

  CComponentData* Scope() const { return m_pScope; }
  IDatabaseComponent* Database() const;
  // The database handle of the current node, null without one.
  DbConnection* GetDatabase() const;
  bool KindPreset() const { return m_bKindPreset; }

  // Reads the database's users; false (the list empty) when they cannot be read.
  bool LoadUserList();
  const std::vector<std::wstring>& Users() const { return m_users; }

  // Store the report and add its node under its folder; a refusal shows
  // the database object's reason.
  void CreateLogReport();
  void CreateClientReport();

  int m_nReportKind = kLogReport;
  tolmira::time::DateTime m_startTime = tolmira::time::DateTime::null();
  tolmira::time::DateTime m_endTime = tolmira::time::DateTime::null();
  std::wstring m_userId;
  std::wstring m_reportName;
  std::wstring m_reportDescription;
  CNode* m_pGroupNode = nullptr;

 private:
  // The report folder of `folderType` of the current database, selected;
  // null when there is none.
  CNode* ReportFolder(std::int32_t folderType) const;
  // The node of the stored report in its folder: the one of that name, or a
  // new one from the header's type, child-item type and image.
  CNode* ReportNode(CNode* folder, std::int32_t type, std::int32_t childItemType) const;

  CComponentData* m_pScope;
  bool m_bKindPreset;
  std::vector<std::wstring> m_users;
};

}  // namespace quillane
