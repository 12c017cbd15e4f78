// The Create step of the summary page: the pending updates of every client,
// in the order package, ICA, RDP and network category packages, temporary
// settings package, all of one type and date.
#include <QProgressBar>

#include "console/controls/MessageBoxes.h"
#include "console/distribution/create/PageSWDistWiz9.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/tree/Node.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kEmptyPackageNameText = L"The package name in the database is empty.";
constexpr const wchar_t* kSchedulingText = L"Scheduling distribution of '%s' to client '%s'";
constexpr const wchar_t* kSchedulingCopyText = L"Scheduling distribution of '%s' as '%s' to client '%s'";
constexpr const wchar_t* kErrorsText =
    L"One or more errors occurred while attempting to schedule the list of updates.  Please check the log for "
    L"details.";
// "." and string 568.
constexpr std::wstring_view kPackageExtension = L".tsp";

// The update type of a when choice: now, at a date, at the next boot.
int UpdateType(int whenChoice) {
  switch (whenChoice) {
    case kWhenAtDate:
      return UPDATE_SCHEDULED;
    case kWhenNextBoot:
      return UPDATE_LOGIN;
    default:
      return UPDATE_DEMAND;
  }
}

}  // namespace

std::wstring PackageNameFromScriptFile(const std::wstring& scriptFile) {
  if (!scriptFile.ends_with(kPackageExtension)) return {};
  return scriptFile.substr(0, scriptFile.size() - kPackageExtension.size());
}

void CPageSWDistWiz9::Create() {
  SetButtons(0);
  m_progress->setValue(0);
  int errors = 0;
  int status = kStatusCancelled;
  unsigned stepsPerClient = 1;
  for (const int choice : {m_ICAChoice, m_RDPChoice, m_networkChoice}) {
    if (choice == kPreserveClientSettings) stepsPerClient += 2;
    if (choice == kDistributeCategorySettings) stepsPerClient += 1;
  }
  const unsigned clients = static_cast<unsigned>(m_sheet.m_clients.size());
  const unsigned step = clients == 0 ? 0 : 100 / (clients * stepsPerClient);
  for (const CLIENTINFO& client : m_sheet.m_clients) {
    const ClientResult result = ScheduleClient(client, step, status);
    // From the first client whose updates stand (an ended run keeps what its
    // client got), the image copy they name stays, whatever comes after: a
    // Cancel during a later wait among it.
    if (result != ClientResult::failed) m_sheet.KeepImageCopy();
    if (result == ClientResult::endRun) {
      ++errors;
      break;
    }
    if (result == ClientResult::failed) ++errors;
  }
  // A copy no pending update names is not needed.
  m_sheet.DeleteImageCopy();
  if (errors > 0 && status != kStatusCancelled && status != kStatusTimedOut) MsgBoxText(kErrorsText, this, kBoxWarning);
  m_progress->setValue(100);
  SetButtons(tolmira::ui::PSWIZB_FINISH);
  if (QWidget* cancel = tolmira::ui::FindControl(&m_sheet, tolmira::ui::IDCANCEL_BUTTON)) cancel->setEnabled(false);
}

CPageSWDistWiz9::ClientResult CPageSWDistWiz9::ScheduleClient(const CLIENTINFO& client, unsigned step, int& status) {
  std::list<tag_UPDATEINFO> created;
  std::wstring settingsName;
  std::wstring settingsScript;
  bool failed = false;
  if (!PreserveClientSettings(client, settingsName, settingsScript, step, status)) {
    if (status != kStatusCancelled) LogSettingsFailure(client, status);
    failed = true;
  }
  if (!failed) {
    const bool copy = m_sheet.m_bImageCopyMade;
    const std::wstring packageName = m_sheet.m_pPackageNode->m_szName;
    const std::wstring package = copy ? m_sheet.GetImageCopyFolderName() : packageName;
    if (package.empty()) {
      MsgBoxText(kEmptyPackageNameText, this, kBoxWarning);
      return ClientResult::endRun;
    }
    SetStatusLine(copy ? tolmira::text::format(kSchedulingCopyText, packageName, package, client.CLNAME)
                       : tolmira::text::format(kSchedulingText, package, client.CLNAME));
    failed = !ScheduleUpdate(client, package, created, step, false);
  }
  if (!failed) {
    const ClientResult settings = ScheduleCategorySettings(client, created, step);
    if (settings == ClientResult::endRun) return settings;
    failed = settings == ClientResult::failed;
  }
  if (!failed && AnyChoiceIs(kPreserveClientSettings)) {
    if (settingsName.empty()) {
      MsgBoxText(kEmptyPackageNameText, this, kBoxWarning);
      return ClientResult::endRun;
    }
    SetStatusLine(tolmira::text::format(kSchedulingText, settingsName, client.CLNAME));
    failed = !ScheduleUpdate(client, settingsName, created, step, false);
  }
  if (!failed) return ClientResult::done;
  // A client gets all of its updates or none.
  CleanUpSettingsPackage(settingsScript, L"", nullptr);
  DeleteCreatedUpdates(created);
  return ClientResult::failed;
}

CPageSWDistWiz9::ClientResult CPageSWDistWiz9::ScheduleCategorySettings(const CLIENTINFO& client,
                                                                        std::list<tag_UPDATEINFO>& created,
                                                                        unsigned step) {
  const struct {
    int choice;
    CNode* package;
  } kinds[] = {{m_ICAChoice, m_sheet.m_pICASettingsNode},
               {m_RDPChoice, m_sheet.m_pRDPSettingsNode},
               {m_networkChoice, m_sheet.m_pNetworkSettingsNode}};
  bool first = true;
  for (const auto& kind : kinds) {
    const bool resetBar = first;
    first = false;
    if (kind.choice != kDistributeCategorySettings) continue;
    if (kind.package == nullptr || kind.package->m_pPackageInfo == nullptr) return ClientResult::endRun;
    const std::wstring name = PackageNameFromScriptFile(kind.package->m_pPackageInfo->SCRIPTFILE);
    if (name.empty()) {
      MsgBoxText(kEmptyPackageNameText, this, kBoxWarning);
      return ClientResult::endRun;
    }
    SetStatusLine(tolmira::text::format(kSchedulingText, name, client.CLNAME));
    if (!ScheduleUpdate(client, name, created, step, resetBar)) return ClientResult::failed;
  }
  return ClientResult::done;
}

bool CPageSWDistWiz9::ScheduleUpdate(const CLIENTINFO& client, const std::wstring& package,
                                     std::list<tag_UPDATEINFO>& created, unsigned step, bool resetBarOnRefusal) {
  tag_UPDATEINFO update;
  update.CLMACADD = client.CLMACADD;
  update.SWPKGNAM = package;
  update.UPDTYPE = UpdateType(m_sheet.m_whenChoice);
  if (m_sheet.m_whenChoice == kWhenAtDate) update.SCHDATETIME = m_sheet.m_scheduleTime;
  update.MAXPOST = 0;
  IDatabaseComponent* database = Database();
  const bool scheduled = database != nullptr && database->SetPendingUpdate(m_hDatabase, &update);
  if (scheduled) {
    created.push_back(update);
  } else {
    if (resetBarOnRefusal) m_progress->setValue(0);
    ShowLastError();
  }
  Advance(static_cast<int>(step));
  return scheduled;
}

void CPageSWDistWiz9::DeleteCreatedUpdates(const std::list<tag_UPDATEINFO>& updates) {
  IDatabaseComponent* database = Database();
  if (database == nullptr) return;
  for (const tag_UPDATEINFO& update : updates) {
    if (!database->DeletePendingUpdate(m_hDatabase, &update)) ShowLastError();
  }
}

}  // namespace quillane::distribution
