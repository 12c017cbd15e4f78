// The Create step of the summary page: the pending updates of every client,
// in the order package, ICA, RDP and network category packages, temporary
// settings package, all of one type and date. The clients' updates go to
// the database server a batch of clients at a time (UpdateBatch), each
// client's all or none.
#include <QProgressBar>

#include "console/controls/MessageBoxes.h"
#include "console/distribution/create/PageSWDistWiz9.h"
#include "console/distribution/create/UpdateBatch.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/tree/Node.h"
#include "console/util/files/FolderTree.h"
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

}  // namespace

// A client whose updates wait in the batch being filled, with what its
// outcome needs.
struct CPageSWDistWiz9::BatchedClient {
  std::size_t updates = 0;
  std::wstring settingsScript;
};

// The counts of one Create run; clients are counted from 1 in list order.
struct CPageSWDistWiz9::CreateRun {
  unsigned step = 0;
  unsigned clients = 0;
  unsigned done = 0;        // the clients taken so far
  unsigned booked = 0;      // the clients whose updates stand
  int errors = 0;
};

std::wstring PackageNameFromScriptFile(const std::wstring& scriptFile) {
  if (!scriptFile.ends_with(kPackageExtension)) return {};
  return scriptFile.substr(0, scriptFile.size() - kPackageExtension.size());
}

void CPageSWDistWiz9::Create() {
  SetButtons(0);
  m_progress->setValue(0);
  int status = kStatusCancelled;
  unsigned stepsPerClient = 1;
  for (const int choice : {m_ICAChoice, m_RDPChoice, m_networkChoice}) {
    if (choice == kPreserveClientSettings) stepsPerClient += 2;
    if (choice == kDistributeCategorySettings) stepsPerClient += 1;
  }
  CreateRun run;
  run.clients = static_cast<unsigned>(m_sheet.m_clients.size());
  run.step = run.clients == 0 ? 0 : 100 / (run.clients * stepsPerClient);
  UpdateBatch batch;
  std::vector<BatchedClient> batched;
  for (const CLIENTINFO& client : m_sheet.m_clients) {
    std::list<tag_UPDATEINFO> updates;
    BatchedClient entry;
    const ClientResult result = PrepareClient(client, run.step, status, updates, entry.settingsScript);
    if (result == ClientResult::endRun) {
      ++run.errors;
      break;
    }
    ++run.done;
    if (result == ClientResult::failed) {
      ++run.errors;
      continue;
    }
    // The updates of the batch may name the image copy: a Cancel during a
    // later client's wait leaves it.
    m_sheet.KeepImageCopy(true);
    entry.updates = updates.size();
    batch.Add(std::move(updates));
    batched.push_back(std::move(entry));
    if (batch.Full()) SendBatch(batch, batched, run);
  }
  if (!batch.Empty()) SendBatch(batch, batched, run);
  // A copy no pending update names is not needed.
  m_sheet.KeepImageCopy(run.booked > 0);
  m_sheet.DeleteImageCopy();
  if (run.errors > 0 && status != kStatusCancelled && status != kStatusTimedOut) {
    MsgBoxText(kErrorsText, this, kBoxWarning);
  }
  m_progress->setValue(100);
  SetButtons(tolmira::ui::PSWIZB_FINISH);
  if (QWidget* cancel = tolmira::ui::FindControl(&m_sheet, tolmira::ui::IDCANCEL_BUTTON)) cancel->setEnabled(false);
}

CPageSWDistWiz9::ClientResult CPageSWDistWiz9::PrepareClient(const CLIENTINFO& client, unsigned step, int& status,
                                                             std::list<tag_UPDATEINFO>& updates,
                                                             std::wstring& settingsScript) {
  std::wstring settingsName;
  if (!PreserveClientSettings(client, settingsName, settingsScript, step, status)) {
    if (status != kStatusCancelled) LogSettingsFailure(client, status);
    CleanUpSettingsPackage(settingsScript, L"", nullptr);
    return ClientResult::failed;
  }
  const std::wstring package = MainPackageName();
  if (package.empty()) {
    MsgBoxText(kEmptyPackageNameText, this, kBoxWarning);
    return ClientResult::endRun;
  }
  SetStatusLine(m_sheet.m_bImageCopyMade
                    ? tolmira::text::format(kSchedulingCopyText, m_sheet.m_pPackageNode->m_szName, package, client.CLNAME)
                    : tolmira::text::format(kSchedulingText, package, client.CLNAME));
  updates.push_back(NewUpdate(client.CLMACADD, package, m_sheet.m_whenChoice, m_sheet.m_scheduleTime));
  const ClientResult settings = AddCategorySettings(client, updates);
  if (settings != ClientResult::done) return settings;
  if (AnyChoiceIs(kPreserveClientSettings)) {
    if (settingsName.empty()) {
      MsgBoxText(kEmptyPackageNameText, this, kBoxWarning);
      return ClientResult::endRun;
    }
    updates.push_back(NewUpdate(client.CLMACADD, settingsName, m_sheet.m_whenChoice, m_sheet.m_scheduleTime));
  }
  return ClientResult::done;
}

std::wstring CPageSWDistWiz9::MainPackageName() const {
  return m_sheet.m_bImageCopyMade ? m_sheet.GetImageCopyFolderName() : m_sheet.m_pPackageNode->m_szName;
}

CPageSWDistWiz9::ClientResult CPageSWDistWiz9::AddCategorySettings(const CLIENTINFO& client,
                                                                   std::list<tag_UPDATEINFO>& updates) {
  const struct {
    int choice;
    CNode* package;
  } kinds[] = {{m_ICAChoice, m_sheet.m_pICASettingsNode},
               {m_RDPChoice, m_sheet.m_pRDPSettingsNode},
               {m_networkChoice, m_sheet.m_pNetworkSettingsNode}};
  for (const auto& kind : kinds) {
    if (kind.choice != kDistributeCategorySettings) continue;
    if (kind.package == nullptr || kind.package->m_pPackageInfo == nullptr) return ClientResult::endRun;
    const std::wstring name = PackageNameFromScriptFile(kind.package->m_pPackageInfo->SCRIPTFILE);
    if (name.empty()) {
      MsgBoxText(kEmptyPackageNameText, this, kBoxWarning);
      return ClientResult::endRun;
    }
    updates.push_back(NewUpdate(client.CLMACADD, name, m_sheet.m_whenChoice, m_sheet.m_scheduleTime));
  }
  return ClientResult::done;
}

void CPageSWDistWiz9::SendBatch(UpdateBatch& batch, std::vector<BatchedClient>& batched, CreateRun& run) {
  PumpWaitingMessages();

  IDatabaseComponent* database = Database();
  if (database == nullptr) {
    m_sheet.ShowNullPointer();
  } else if (!batch.Send(*database, m_hDatabase)) {
    // Nothing of the batch was written: its clients fail, the run goes on.
    ShowLastError();
  }
  auto outcome = batch.Clients().begin();
  for (const BatchedClient& client : batched) {
    const CLIENTUPDATES& updates = *outcome++;
    if (updates.SCHEDULED) {
      ++run.booked;
      Advance(static_cast<int>(run.step * client.updates));
      continue;
    }
    ++run.errors;
    if (!updates.ERRTEXT.empty()) {
      // A refused ICA category package takes the bar back first.
      const bool icaPackage = m_ICAChoice == kDistributeCategorySettings && updates.REFUSED == 1;
      if (icaPackage) m_progress->setValue(0);
      MsgBoxText(updates.ERRTEXT, this, kBoxWarning);
    }
    Advance(static_cast<int>(run.step * static_cast<unsigned>(updates.REFUSED + 1)));
    CleanUpSettingsPackage(client.settingsScript, L"", nullptr);
  }
  // More than a hundred steps in all: each step is 0, and the bar shows the
  // share of the clients taken.
  if (run.step == 0) m_progress->setValue(static_cast<int>(100ULL * run.done / run.clients));
  batch.Clear();
  batched.clear();
  PumpWaitingMessages();
}

}  // namespace quillane::distribution
