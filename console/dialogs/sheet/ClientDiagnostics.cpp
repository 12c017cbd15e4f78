#include "console/dialogs/sheet/ClientDiagnostics.h"

#include <QCoreApplication>
#include <QThread>
#include <array>
#include <cstdint>
#include <optional>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/NetSettingsLine.h"
#include "console/dialogs/sheet/PageClientProperties4.h"
#include "console/dialogs/sheet/SheetClientProperties.h"
#include "console/scope/ComponentData.h"
#include "console/util/files/UniqueFileName.h"
#include "console/util/system/PasswordScrambling.h"
#include "console/util/system/WinEx.h"
#include "console/util/text/ErrorText.h"
#include "console/util/text/NameChecks.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/files/being_written.h"
#include "platform/fs/files/file_ops.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

constexpr const wchar_t* kNoDiagnosticsText = L"Client Diagnostics are not available for clients with an O.S. of '%s'.";
constexpr const wchar_t* kNoMacText = L"There is no MAC address for client '%s'.";
constexpr const wchar_t* kNoTempNameText = L"Could not generate a temporary file name.";
constexpr const wchar_t* kNoConnectText = L"%s could not connect to %s as user \"%s\".  ";
constexpr const wchar_t* kNoCreateText = L"Could not create the file \"%s\" due to error: %s";
constexpr const wchar_t* kNoCleanUpText = L"%s could not perform clean-up on the file %s.";
constexpr const wchar_t* kTimeoutText = L"Timeout value has reached %i of %i seconds";
constexpr const wchar_t* kNotReadText = L"%s obtained but could not read the client configuration file.";
constexpr const wchar_t* kNotRetrievedText = L"%s could not retrieve the client configuration file.";
constexpr const wchar_t* kVersionSection = L"[Version]\nNumber=%s\nDescription=%s\nCategory=%s\nRV=%s\n\n";
constexpr const wchar_t* kTerminalFile = L"C:\\Winnt\\System32\\%s.txt";
// The reports come back into this folder of the repository, the one place
// there that a version-3 terminal's FTP login may write to (the FTP server
// that scripts/run.sh configures lets it create files there and nowhere
// else).
constexpr const wchar_t* kReportFolder = L"diagnostics";
constexpr const wchar_t* kUnsafeNameText =
    L"The name of client '%s' cannot be written into a script: it holds a line break, a double quote, '..' or a "
    L"path separator.";
// The O.S. words of the clients whose system report program the script runs.
constexpr std::array<const wchar_t*, 5> kDiagnosedOS = {L"NT", L"NW", L"WW", L"95", L"XP"};
constexpr int kMinimumSteps = 50;
// A report whose script stays (a service that could not remove it) is
// taken once it has kept its size, unlocked, over this many steps of the
// wait, a second: an FTP server that takes no lock writes a report as it
// comes, and a terminal that is still sending adds to it within that time.
constexpr int kSteadySteps = 10;

void PumpWaitingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The terminal's name becomes the file name of the GF line's quoted
// argument: it may neither end the argument or the line nor leave the folder.
bool IsSafeTerminalFileName(const std::wstring& name) {
  return IsScriptArgumentText(name) && name.find_first_of(L"\\/") == std::wstring::npos &&
         name.find(L"..") == std::wstring::npos;
}

bool IsDiagnosedOS(const std::wstring& os) {
  for (const wchar_t* word : kDiagnosedOS) {
    if (os == word) return true;
  }
  return false;
}

std::string WithCrLf(const std::wstring& text) {
  std::wstring lines;
  for (const wchar_t c : text) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return tolmira::text::narrow(lines);
}

// The files of one run, which share one number: the script and the
// service's reply to it in the repository, the report in its folder there.
struct DiagnosticsFiles {
  std::wstring script;
  std::wstring report;
  std::wstring reply;
};

// None when no free number is left.
std::optional<DiagnosticsFiles> MakeDiagnosticsFiles(const std::wstring& repository) {
  const std::wstring reportFolder = repository + kReportFolder;
  DWORD counter = TimeStampCounter();
  for (;;) {
    // A reply left by an earlier run must not be taken for this one's.
    std::wstring script = MakeUniqueFileName(repository, L"scr", std::wstring_view(L"err"), &counter, false);
    if (script.empty()) return std::nullopt;
    const DWORD number = counter;
    std::wstring report = MakeUniqueFileName(reportFolder, L"txt", std::nullopt, &counter, false);
    if (report.empty()) return std::nullopt;
    if (counter != number) continue;
    std::wstring reply = script.substr(0, script.size() - 3) + L"err";
    return DiagnosticsFiles{std::move(script), std::move(report), std::move(reply)};
  }
}

// What the work needs of the sheet, taken before the first wait.
struct DiagnosticsRequest {
  CLIENTINFO client;
  IDatabaseComponent* database = nullptr;
  DbConnection* handle = nullptr;
  std::wstring repository;
};

class DiagnosticsRun {
 public:
  DiagnosticsRun(QPointer<CPageClientProperties4> page, DiagnosticsRequest request)
      : page_(std::move(page)), request_(std::move(request)), winEx_(nullptr, kProductName) {}

  void Run();

 private:
  bool WindowExists() const {
    return page_ != nullptr && page_->Sheet() != nullptr && page_->Sheet()->WindowOpen();
  }
  void Show(const std::wstring& text) {
    if (page_ != nullptr) page_->SetText(text);
  }
  void ShowLastError() { Show(*request_.database->GetLastErrorText()); }
  void Delete(const std::wstring& file) {
    if (tolmira::fs::delete_file(file) != ERROR_SUCCESS) {
      MsgBoxText(tolmira::text::format(kNoCleanUpText, kProductName, file), nullptr, kBoxWarning);
    }
  }
  void CancelShare() { winEx_.DisconnectShare(folder_, true); }
  bool Connect();
  // Whether the report has come whole, asked at every step of the wait. The
  // report comes with the script's last line, and the service removes the
  // script once it has run it: a report no writer holds (the repository's
  // FTP server locks an upload until its end) is whole then at once. A
  // report still locked after the script has gone is one whose sending the
  // service gave up. While the script stays the report may still be coming
  // (an FTP server writes it as it comes, locked or not), or the service
  // could not remove the script: the report is whole once it has also kept
  // its size for kSteadySteps steps.
  bool ReportWhole();
  // Removes a report that the wait did not take: nothing else would.
  void DeleteReportLeft();
  // The file that came back, or none after the wait.
  std::optional<std::wstring> Wait(int steps);

  QPointer<CPageClientProperties4> page_;
  DiagnosticsRequest request_;
  CWinEx winEx_;
  DiagnosticsFiles files_;
  std::wstring folder_;
  bool abandoned_ = false;
  // The report's size at the last step, and for how many steps it has kept
  // it, while the script stays.
  std::optional<std::uint64_t> reportSize_;
  int steadySteps_ = 0;
};

bool DiagnosticsRun::Connect() {
  folder_ = files_.script.substr(0, files_.script.rfind(L'\\'));
  SWREPINFO* master = nullptr;
  const std::wstring masterName = L"MASTER";
  std::wstring user;
  std::wstring password;
  if (request_.database->GetSWRepByName(request_.handle, &masterName, &master) && master != nullptr) {
    user = master->SWREPUSR;
    password = UnscrambleToCString(master->SWREPPWD);
  }
  if (winEx_.ConnectShare(folder_, user, password, 0)) return true;
  Show(tolmira::text::format(kNoConnectText, kProductName, folder_, user));
  return false;
}

bool DiagnosticsRun::ReportWhole() {
  const auto size = tolmira::fs::get_file_size(files_.report);
  if (!size || tolmira::fs::being_written(files_.report)) {
    reportSize_.reset();
    return false;
  }
  if (!tolmira::fs::file_exists(files_.script)) return true;
  steadySteps_ = reportSize_ == *size ? steadySteps_ + 1 : 0;
  reportSize_ = *size;
  return steadySteps_ >= kSteadySteps;
}

void DiagnosticsRun::DeleteReportLeft() {
  if (tolmira::fs::file_exists(files_.report)) Delete(files_.report);
}

std::optional<std::wstring> DiagnosticsRun::Wait(int steps) {
  for (int step = 1; step <= steps; ++step) {
    if (ReportWhole()) return files_.report;
    if (tolmira::fs::file_exists(files_.reply)) return files_.reply;
    QThread::msleep(100);
    PumpWaitingMessages();
    if (step <= kMinimumSteps || step % 10 != 0) continue;
    if (!WindowExists()) {
      abandoned_ = true;
      return std::nullopt;
    }
    Show(tolmira::text::format(kTimeoutText, step / 10, steps / 10));
  }
  return std::nullopt;
}

void DiagnosticsRun::Run() {
  PumpWaitingMessages();
  const CLIENTINFO& client = request_.client;
  if (!IsDiagnosedOS(client.OS)) return Show(tolmira::text::format(kNoDiagnosticsText, client.OS));
  if (client.CLMACADD.empty()) return Show(tolmira::text::format(kNoMacText, client.CLNAME));
  if (request_.database == nullptr) return MsgBoxText(kNullPointerText, nullptr, kBoxError);
  if (!IsSafeTerminalFileName(client.CLNAME)) return Show(tolmira::text::format(kUnsafeNameText, client.CLNAME));

  const std::optional<DiagnosticsFiles> files = MakeDiagnosticsFiles(request_.repository);
  if (!files) return Show(kNoTempNameText);
  files_ = *files;
  const std::wstring terminalFile = tolmira::text::format(kTerminalFile, client.CLNAME);

  if (!Connect()) return;
  const std::wstring reportFolder = files_.report.substr(0, files_.report.rfind(L'\\'));
  if (const LONG made = tolmira::fs::make_directories(reportFolder); made != ERROR_SUCCESS) {
    Show(tolmira::text::format(kNoCreateText, reportFolder, GetErrorText(made)));
    return CancelShare();
  }
  const std::string script = WithCrLf(DiagnosticsScript(terminalFile, files_.report));
  if (const LONG written = tolmira::fs::replace_file(files_.script, script); written != ERROR_SUCCESS) {
    Show(tolmira::text::format(kNoCreateText, files_.script, GetErrorText(written)));
    return CancelShare();
  }
  COMMANDINFO command;
  command.CLMACADD = client.CLMACADD;
  command.ACTION = files_.script;
  if (!request_.database->AddCommand(request_.handle, &command)) {
    Delete(files_.script);
    ShowLastError();
    return CancelShare();
  }
  PARAMTRINFO* parameters = nullptr;
  if (!request_.database->GetParameters(request_.handle, &parameters) || parameters == nullptr) {
    return ShowLastError();
  }

  const std::optional<std::wstring> returned = Wait(DiagnosticsWaitSteps(parameters->CLINFOTIMEOUT));
  if (returned != files_.report) DeleteReportLeft();
  if (abandoned_) {
    Delete(files_.script);
    return CancelShare();
  }
  std::wstring text = tolmira::text::format(kNotRetrievedText, kProductName);
  if (returned) {
    const auto bytes = tolmira::fs::read_file(*returned);
    if (!WindowExists()) {
      Delete(files_.script);
      return CancelShare();
    }
    text = bytes ? tolmira::text::widen(*bytes) : tolmira::text::format(kNotReadText, kProductName);
    Delete(*returned);
  }
  if (!WindowExists()) {
    Delete(files_.script);
    return CancelShare();
  }
  Show(text);
  CancelShare();
}

}  // namespace

std::wstring DiagnosticsScript(const std::wstring& terminalFile, const std::wstring& reportFile) {
  return tolmira::text::format(kVersionSection, L"Temporary", L"Temporary", L"Temporary", L"") + L"[Script]\n" +
         L"EX \"C:\\Winnt\\System32\\Winmsd.exe /s /f\"\n" + L"LP \"10\"\n" +
         tolmira::text::format(L"GF \"%s\" \"%s\"\n", terminalFile, reportFile);
}

int DiagnosticsWaitSteps(int clientInfoTimeout) {
  return clientInfoTimeout > 5 ? clientInfoTimeout * 10 : kMinimumSteps;
}

void GatherClientDiagnostics(QPointer<CPageClientProperties4> page) {
  if (page == nullptr || page->Sheet() == nullptr) return;
  const CSheetClientProperties* sheet = page->Sheet();
  if (sheet->Client() == nullptr) return;
  DiagnosticsRequest request;
  request.client = *sheet->Client();
  request.database = sheet->Scope() != nullptr ? sheet->Scope()->Database() : nullptr;
  request.handle = sheet->GetDatabaseHandle();
  request.repository = sheet->RepositoryPath();
  DiagnosticsRun(std::move(page), std::move(request)).Run();
}

}  // namespace quillane
