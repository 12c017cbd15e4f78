// The temporary package that gives a client its own settings back: the
// retrieval script queued for the client-communications service, the wait
// for the settings files it fetches into the package folder, the hidden
// package row, and the clean-up when any of it fails.
#include <QProgressBar>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/MessageBoxes.h"
#include "console/distribution/create/PageSWDistWiz9.h"
#include "console/distribution/create/SettingsScripts.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/ComponentData.h"
#include "console/util/files/FileVersionText.h"
#include "console/util/files/FolderTree.h"
#include "console/util/files/PackageFile.h"
#include "console/util/files/UniqueFileName.h"
#include "console/util/system/RegistrySettings.h"
#include "console/util/text/ErrorText.h"
#include "console/util/text/NameChecks.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_map.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"

namespace quillane::distribution {
namespace {

using namespace std::chrono_literals;

// Strings 557 and 559.
constexpr const wchar_t* kCreatingFilesText = L"Creating support files...";
constexpr const wchar_t* kRetrievingText = L"Retrieving client's settings...";
constexpr const wchar_t* kRetrievingForText = L"Retrieving settings for client %s";
// The two numbers are the idle ticks counted so far and the effective time-out.
constexpr const wchar_t* kTimeoutProgressText = L"Timeout value has reached %i of %i seconds";
constexpr const wchar_t* kCreateFileText = L"Could not create the file \"%s\" due to error: %s";
constexpr const wchar_t* kCleanUpText = L"%s could not perform clean-up on the file %s.";
// Formatted with the product name, then the client name, then the product name again.
constexpr const wchar_t* kWaitLongerText =
    L"%s has not yet retrived the settings files from client '%s'.  This can occur when the %s Service is "
    L"attempting to wake the client, which can take as long as 5 minutes.  Would you like to  wait longer for the "
    L"settings?";
constexpr const wchar_t* kRetrievalErrorText = L"An error occurred while attempting to preserve settings from client %s: %s.";
constexpr const wchar_t* kTemporaryPackageText = L"Temporary package for redistribution of client settings";
constexpr const wchar_t* kPreservingAction = L"Preserving Client Settings";
constexpr const wchar_t* kPreserveAction = L"Preserve Client Settings";
// The error code logged for an error reply file, distinct from the kStatus values that
// LogSettingsFailure logs.
constexpr std::int32_t kRetrievalErrorCode = 9999;
constexpr auto kQueueDelay = 2000ms;
// One idle count of the wait loop, so that idle counts roughly in seconds against the time-out,
// which is also in seconds.
constexpr auto kIdleTick = 1000ms;
constexpr auto kPumpSlice = 100ms;
// Idle seconds before the status line counts them.
constexpr int kQuietSeconds = 5;

// The 8-bit text of a script: each "\n" becomes CR LF.
std::string ScriptBytes(const std::wstring& text) {
  // A carriage return that already precedes a newline is kept, so "\r\n" in the text becomes
  // "\r\r\n".
  std::string bytes;
  for (const char c : tolmira::text::narrow(text)) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

// The path without its last four characters (".scr").
std::wstring WithoutExtension(const std::wstring& path) { return path.substr(0, path.size() - 4); }

// Sleeps `duration`, letting the wizard's window handle its events.
void PumpingSleep(std::chrono::milliseconds duration) {
  // Sleeps in whole slices, so 250 ms sleeps 300 ms over three slices, and a zero duration sleeps
  // not at all.
  for (auto slept = 0ms; slept < duration; slept += kPumpSlice) {
    std::this_thread::sleep_for(kPumpSlice);
    PumpWaitingMessages();
  }
}

}  // namespace

// Steps: write both scripts, collect the expected files and settings lines per category, end the
// package script, queue the retrieval command, wait for the files, then add the hidden package
// row. It returns true with name empty when no choice preserves settings.
bool CPageSWDistWiz9::PreserveClientSettings(const CLIENTINFO& client, std::wstring& name, std::wstring& packageScript,
                                             unsigned step, int& status) {
  // Set before the early return, because ReportRetrievalError reads the current client from the
  // sheet.
  m_sheet.SetCurrentClient(client);
  if (!AnyChoiceIs(kPreserveClientSettings)) return true;
  std::wstring retrievalScript;
  if (!CreateSettingsScripts(packageScript, retrievalScript, client, name)) {
    status = kStatusNotMade;
    return false;
  }
  // AddSettings appends to this list, so it is cleared per client; otherwise an earlier client's
  // files would be awaited.
  m_expectedFiles.clear();
  // The package script path without ".scr", given to the settings lines for the files they place.
  const std::wstring folder = WithoutExtension(packageScript);
  bool written = true;
  if (m_ICAChoice == kPreserveClientSettings) {
    written = AddSettings(ICASettingsLines(client, folder), packageScript, retrievalScript);
  }
  if (written && m_RDPChoice == kPreserveClientSettings) {
    written = AddSettings(RDPSettingsLines(folder), packageScript, retrievalScript);
  }
  if (written && m_networkChoice == kPreserveClientSettings) {
    written = AddSettings(NetworkSettingsLines(client, folder), packageScript, retrievalScript);
  }
  // On failure, PrepareClient removes the package script it gets back through packageScript.
  if (!written || !AppendToFile(packageScript, kPackageScriptEnd)) {
    CleanUpSettingsPackage(L"", retrievalScript, nullptr);
    status = kStatusNotMade;
    return false;
  }

  COMMANDINFO command{client.CLMACADD, retrievalScript, L"", L"", L""};
  IDatabaseComponent* database = Database();
  if (database == nullptr) {
    m_sheet.ShowNullPointer();
    return false;
  }
  // The window keeps handling events during the pause before the command is queued.
  PumpingSleep(kQueueDelay);
  if (!database->AddCommand(m_hDatabase, &command)) {
    CleanUpSettingsPackage(L"", retrievalScript, nullptr);
    ShowLastError();
    status = kStatusNotQueued;
    return false;
  }
  // A time-out asks whether to wait longer; Yes starts a fresh wait in which files already marked
  // found stay found. Any other failure, such as a Cancel or an error reply, gives up the client.
  while (!WaitForSettingsFiles(client, retrievalScript, step, status)) {
    if (status != kStatusTimedOut) {
      CleanUpSettingsPackage(L"", retrievalScript, nullptr);
      return false;
    }
    const std::wstring product = LoadConsoleString(IDS_PRODUCT_NAME);
    const std::wstring question = tolmira::text::format(kWaitLongerText, product, client.CLNAME, product);
    if (tolmira::ui::MessageBox(this, question, MsgBoxCaption(tolmira::ui::MB_ICONQUESTION),
                                tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION) != tolmira::ui::IDYES) {
      // The queued command goes with the clean-up, so its row is deleted if the service has not
      // taken it.
      CleanUpSettingsPackage(L"", retrievalScript, &command);
      return false;
    }
  }

  // A package row in the hidden category, named after the package script and tied to this one
  // client.
  SWPKGINFO package;
  package.SWPKGNAM = name;
  package.SWPKGDSC = kTemporaryPackageText;
  package.CLMACADD = client.CLMACADD;
  package.CLNAME = client.CLNAME;
  package.SWPKGCAT = kHiddenCategory;
  package.SCRIPTFILE = GetFileNamePart(packageScript, true);
  package.KAVRINPK = TRUE;
  package.ACTIVE = TRUE;
  package.CREATETIME = tolmira::time::DateTime::now();
  const std::wstring noName;
  if (!database->SetPackage(m_hDatabase, &noName, &package)) {
    ShowLastError();
    status = kStatusNotMade;
    return false;
  }
  return true;
}

// Picks a number that is free both as a script name and as a package name. The counter is passed
// by address to MakeUniqueFileName, and the number checked in the database is its value after that
// call.
bool CPageSWDistWiz9::CreateSettingsScripts(std::wstring& packageScript, std::wstring& retrievalScript,
                                            const CLIENTINFO& client, std::wstring& name) {
  SetStatusLine(kCreatingFilesText);
  std::wstring version;
  // A missing or empty version text ends this before any file is made.
  if (!GetFileVersionText(version) || version.empty()) return false;
  IDatabaseComponent* database = Database();
  if (database == nullptr) {
    m_sheet.ShowNullPointer();
    return false;
  }
  // The first number free as a script, as a package file and as a package.
  for (DWORD counter = 0;; ++counter) {
    packageScript = MakeUniqueFileName(m_masterPath, L"scr", std::wstring_view(L"tsp"), &counter, false);
    if (packageScript.empty()) return false;
    const std::wstring number = std::to_wstring(counter);
    bool exists = false;
    if (!database->PackageExists(m_hDatabase, &number, &exists)) {
      ShowLastError();
      return false;
    }
    if (!exists) break;
  }
  name = GetFileNamePart(packageScript, false);
  // The retrieval script needs only a free file name; no counter is tracked for it.
  retrievalScript = MakeUniqueFileName(m_masterPath, L"scr", std::wstring_view(L"tsp"), nullptr, false);
  const bool rdp = m_RDPChoice == kPreserveClientSettings;
  // Both scripts start with the same header, which names the package and the version.
  const std::wstring header = SettingsScriptHeader(name, version);
  if (!WriteNewFile(packageScript, header + PackageScriptStart(client.OS, rdp)) ||
      !WriteNewFile(retrievalScript, header + RetrievalScriptStart(rdp))) {
    return false;
  }
  // Made only after both scripts are written, so a failed write leaves no folder.
  tolmira::fs::make_directory(m_masterPath + name);
  return true;
}

bool CPageSWDistWiz9::WriteNewFile(const std::wstring& path, const std::wstring& text) {
  // Writes the whole file anew; on an error, the warning carries the system's text for the code.
  const LONG result = tolmira::fs::replace_file(path, ScriptBytes(text));
  if (result == ERROR_SUCCESS) return true;
  MsgBoxText(tolmira::text::format(kCreateFileText, path, GetErrorText(result)), this, kBoxWarning);
  return false;
}

bool CPageSWDistWiz9::AddSettings(const SettingsLines& lines, const std::wstring& packageScript,
                                  const std::wstring& retrievalScript) {
  // Every expected file starts as not found.
  for (const std::wstring& file : lines.files) m_expectedFiles.push_back({file});
  // The retrieval script is appended only after the package script succeeds.
  return AppendToFile(packageScript, lines.restore) && AppendToFile(retrievalScript, lines.retrieval);
}

bool CPageSWDistWiz9::AppendToFile(const std::wstring& path, const std::wstring& text) {
  const auto mapped = tolmira::fs::map_path(path);
  std::ofstream out;
  // Only a file that exists at a mappable path is opened, so a missing file fails and its warning
  // shows the last error text.
  if (mapped && tolmira::fs::file_exists(path)) out.open(*mapped, std::ios::binary | std::ios::app);
  if (!out) {
    MsgBoxText(GetLastErrorText(), this, kBoxWarning);
    return false;
  }
  out << ScriptBytes(text);
  // Success means the flush also succeeded.
  return static_cast<bool>(out.flush());
}

bool CPageSWDistWiz9::WaitForSettingsFiles(const CLIENTINFO& client, const std::wstring& retrievalScript,
                                           unsigned step, int& status) {
  SetStatusLine(tolmira::text::format(kRetrievingForText, client.CLNAME));
  if (m_expectedFiles.empty()) {
    m_sheet.ShowNullPointer();
    return false;
  }
  // Integer share of a client's step: a step of 10 over 3 files advances 3 per file found, 9 in
  // all.
  const int fileStep = static_cast<int>(step / m_expectedFiles.size());
  DWORD stored = 0;
  const bool haveTimeout = RegQueryDword(tolmira::registry::HKEY_LOCAL_MACHINE, kProductKey, kSWPkgTimeout, stored);
  const int timeout = static_cast<int>(EffectiveSWPkgTimeout(haveTimeout, stored));
  const std::wstring replyFile = WithoutExtension(retrievalScript) + L".err";
  // Stays true until OnCancel clears it during a pumped event.
  m_bKeepWaiting = true;
  int idle = 0;
  // Counted rather than assumed zero, since a repeated wait keeps the earlier found flags.
  std::size_t found = static_cast<std::size_t>(
      std::count_if(m_expectedFiles.begin(), m_expectedFiles.end(), [](const ExpectedFile& f) { return f.found; }));
  while (found < m_expectedFiles.size()) {
    if (!m_bKeepWaiting) {
      status = kStatusCancelled;
      return false;
    }
    for (ExpectedFile& file : m_expectedFiles) {
      if (file.found) continue;
      // The service's error reply is checked before each unfound file, and it ends the wait at
      // once.
      if (FileExists(replyFile)) {
        ReportRetrievalError(replyFile);
        tolmira::fs::delete_file(replyFile);
        status = kStatusCancelled;
        return false;
      }
      if (FileExists(file.path)) {
        file.found = true;
        ++found;
        Advance(fileStep);
        SetStatusLine(kRetrievingText);
        // Finding any file restarts the idle count, so the time-out measures ticks with no new
        // file.
        idle = 0;
      }
      PumpWaitingMessages();
    }
    if (found == m_expectedFiles.size()) break;
    ++idle;
    PumpingSleep(kIdleTick);
    // Counting shows from the sixth quiet tick, for example "6 of 60".
    if (idle > kQuietSeconds) SetStatusLine(tolmira::text::format(kTimeoutProgressText, idle, timeout));
    // A time-out of zero or less ends the loop after the first idle tick.
    if (idle >= timeout) break;
  }
  // Checked again because a Cancel can arrive during the last pumped sleep.
  if (!m_bKeepWaiting) {
    status = kStatusCancelled;
    return false;
  }
  if (found < m_expectedFiles.size()) {
    status = kStatusTimedOut;
    return false;
  }
  return true;
}

void CPageSWDistWiz9::DeleteWithWarning(const std::wstring& path) {
  if (tolmira::fs::delete_file(path) == ERROR_SUCCESS) return;
  MsgBoxText(tolmira::text::format(kCleanUpText, LoadConsoleString(IDS_PRODUCT_NAME), path), this, kBoxWarning);
}

// Removes the package script and its folder, guarded so that only a folder under the master path,
// never the master path itself, is deleted. The retrieval script is deleted only when its command
// row could still be deleted. The bar goes back to 0 when a package script is given and advances 3
// otherwise.
void CPageSWDistWiz9::CleanUpSettingsPackage(const std::wstring& packageScript, const std::wstring& retrievalScript,
                                             COMMANDINFO* command) {
  if (!packageScript.empty()) {
    DeleteWithWarning(packageScript);
    const std::wstring folder = WithoutExtension(packageScript);
    if (folder.starts_with(m_masterPath) && folder != m_masterPath) DeleteFolderTree(folder);
  }
  if (command != nullptr) {
    IDatabaseComponent* database = Database();
    if (database == nullptr) {
      m_sheet.ShowNullPointer();
      return;
    }
    // A row still there was not taken: its script will not run.
    if (database->DeleteCommand(m_hDatabase, command) && !retrievalScript.empty()) DeleteWithWarning(retrievalScript);
  }
  if (!packageScript.empty()) {
    m_progress->setValue(0);
  } else {
    Advance(3);
  }
}

// ERRCODE holds the retrieval status, for example kStatusTimedOut.
void CPageSWDistWiz9::LogSettingsFailure(const CLIENTINFO& client, int status) {
  if (m_sheet.m_pPackageNode == nullptr || m_sheet.m_pPackageNode->m_pPackageInfo == nullptr) {
    m_sheet.ShowNullPointer();
    return;
  }
  LOGENTRYINFO entry = NewLogEntry();
  entry.ACTION = kPreservingAction;
  entry.CLMACADD = client.CLMACADD;
  entry.IPADDR = client.IPADDR;
  entry.SWPKGNAM = m_sheet.m_pPackageNode->m_pPackageInfo->SWPKGNAM;
  entry.ERRCODE = status;
  AddLogEntry(entry);
}

void CPageSWDistWiz9::ReportRetrievalError(const std::wstring& replyFile) {
  std::wstring text;
  // The reply file's lines are joined without separators.
  if (const auto lines = ReadTextLines(replyFile)) {
    for (const std::wstring& line : *lines) text += line;
  }
  const CLIENTINFO& client = m_sheet.m_currentClient;
  MsgBoxText(tolmira::text::format(kRetrievalErrorText, client.CLNAME, text), this, kBoxWarning);
  if (m_sheet.m_pPackageNode == nullptr) {
    m_sheet.ShowNullPointer();
    return;
  }
  LOGENTRYINFO entry = NewLogEntry();
  entry.ACTION = kPreserveAction;
  entry.CLMACADD = client.CLMACADD;
  entry.CLNAME = client.CLNAME;
  entry.IPADDR = client.IPADDR;
  entry.SWPKGNAM = m_sheet.m_pPackageNode->m_szName;
  entry.ERRCODE = kRetrievalErrorCode;
  entry.ERRDESC = text;
  AddLogEntry(entry);
}

// Filled in by the component data before the caller sets its fields.
LOGENTRYINFO CPageSWDistWiz9::NewLogEntry() const {
  LOGENTRYINFO entry;
  m_sheet.m_pComponentData->InitLogEntry(entry);
  return entry;
}

void CPageSWDistWiz9::AddLogEntry(LOGENTRYINFO& entry) {
  IDatabaseComponent* database = Database();
  if (database == nullptr) {
    m_sheet.ShowNullPointer();
    return;
  }
  // A failed write is shown with the database's last error text.
  if (!database->AddLogEntry(m_hDatabase, &entry)) ShowLastError();
}

}  // namespace quillane::distribution
