// Script lines on files: append, delete, INI sections and values, trees,
// program start and transfers between the repository and the terminal.

#include <string>

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/file_delegation.h"
#include "services/ipclient/script/script_commands.h"

namespace text = tolmira::text;

namespace {

// GF and SF return this when MakeRepositoryRelative rejects the path on this server's side.
constexpr const wchar_t* kNotRelative = L"Path Not Relative To Repository";
// A command line of EX and what is appended to it stay below this length.
constexpr std::size_t kCommandLineLimit = 1023;

}  // namespace

// AF passes a null `otherwise`, so any result that is neither listed nor a connection result
// counts as success.
LineResult RunAppendFile(ScriptRun& run, LineArguments& arguments) {
  std::wstring first;
  std::wstring second;
  if (!arguments.Required(1, first) || !arguments.Required(2, second)) return LineFailed(arguments.Failure());
  return LineOutcome(ResultFailure(
      run.object.PivoAppendFile(first.c_str(), second.c_str()),
      {{1, L"Could not open file"}, {2, L"File open, write failed"}, {PIVO_TOO_LONG, L"Arguments exceed packet size"}},
      nullptr));
}

// For DF, unlisted non-zero results fail with "Unknown error".
LineResult RunDeleteFile(ScriptRun& run, LineArguments& arguments) {
  std::wstring path;
  if (!arguments.Required(1, path)) return LineFailed(arguments.Failure());
  return LineOutcome(ResultFailure(
      run.object.PivoDeleteFile(path.c_str()),
      {{PIVO_TOO_LONG, L"Filename too long"}, {1, L"Access denied"}, {2, L"File not found, or is a directory"}}));
}

// DS uses the same texts as AF, and unlisted results count as success here too.
LineResult RunDeleteSection(ScriptRun& run, LineArguments& arguments) {
  std::wstring first;
  std::wstring second;
  if (!arguments.Required(1, first) || !arguments.Required(2, second)) return LineFailed(arguments.Failure());
  return LineOutcome(ResultFailure(
      run.object.PivoDeleteSection(first.c_str(), second.c_str()),
      {{1, L"Could not open file"}, {2, L"File open, write failed"}, {PIVO_TOO_LONG, L"Arguments exceed packet size"}},
      nullptr));
}

// For DT, any unlisted non-zero result gives the partial-deletion text.
LineResult RunDeleteTree(ScriptRun& run, LineArguments& arguments) {
  std::wstring path;
  if (!arguments.Required(1, path)) return LineFailed(arguments.Failure());
  return LineOutcome(ResultFailure(run.object.PivoDelTree(path.c_str()), {{PIVO_TOO_LONG, L"path name too long"}},
                                   L"At least one file or directory failed to delete"));
}

LineResult RunExecute(ScriptRun& run, LineArguments& arguments) {
  std::wstring commandLine;
  if (!arguments.Required(1, commandLine)) return LineFailed(arguments.Failure());
  // The remote upgrade program learns the repository share and its login.
  if (text::to_upper(commandLine).find(L"QUORSET.EXE") != std::wstring::npos) {
    // The upper-cased copy is searched, so the name matches in any case and anywhere in the line,
    // arguments included. The line that is sent keeps its own case.
    const GlobalTransferSettings settings = GetGlobalTransferSettings();
    const std::wstring login = text::format(L" -s:%s -u:%s -d:%s -p:%s", settings.share, settings.shareUser,
                                            settings.shareDomain, settings.sharePassword);
    // The login is added only when the whole stays under 1023 characters. A 1000-character line
    // with a 40-character login is sent without the login and still runs.
    if (commandLine.size() + login.size() < kCommandLineLimit) commandLine += login;
  }
  return LineOutcome(ResultFailure(run.object.PivoExecOnClient(commandLine.c_str()),
                                   {{PIVO_TOO_LONG, L"filename too long"}}, L"Could not execute file"));
}

namespace {

// What an administrator needs of a fetch that failed for a reason the
// table does not name: the file, where it should have gone and what the
// terminal said.
std::wstring GetFileFailure(const PV_IP_Obj& object, const std::wstring& source, const std::wstring& destination,
                            int result) {
  // Protocol version 2 gets the short form. Other versions describe an FTP upload, with the server
  // taken from FetchTarget of the destination and the terminal's trimmed error status.
  if (object.GetProtocolVersion() == kAgentProtocolVersion2) {
    return text::format(L"the terminal's %s did not come into %s (result %d)", source, destination, result);
  }
  const DelegatedFetchTarget target = FetchTarget(destination);
  const std::wstring said = text::trim(object.GetErrorStatus());
  // An empty server or an empty status is replaced by placeholder text, so neither leaves a blank
  // gap in the message.
  return text::format(L"the terminal could not send %s to the FTP server %s as %s: %s (status %d)", source,
                      target.server.empty() ? std::wstring(L"(none set)") : target.server, target.path,
                      said.empty() ? std::wstring(L"it gave no reason") : said, result);
}

}  // namespace

// GF checks the destination before any transfer. The fallback text is built even on success, and
// `otherwise` lives until ResultFailure returns, so its c_str stays valid. Timeouts and lost
// connections still get their own texts ahead of it.
LineResult RunGetFile(ScriptRun& run, LineArguments& arguments) {
  std::wstring source;
  std::wstring destination;
  if (!arguments.Required(1, source) || !arguments.Required(2, destination)) return LineFailed(arguments.Failure());
  if (!MakeRepositoryRelative(destination)) return LineFailed(kNotRelative);
  const int result = run.object.PivoGetFile(source.c_str(), destination.c_str());
  const std::wstring otherwise = GetFileFailure(run.object, source, destination, result);
  return LineOutcome(ResultFailure(result,
                                   {{-4, L"Destination file can't be created"},
                                    {PIVO_TOO_LONG, L"source filename too long"},
                                    {1, L"Could not open file on client"}},
                                   otherwise.c_str()));
}

// SF requires the repository-side source to be relative and builds the local copy path from the
// script's folder. Every non-zero result, connection results included, goes through
// AppendTransferResult rather than ResultFailure.
LineResult RunSendFile(ScriptRun& run, LineArguments& arguments) {
  std::wstring source;
  std::wstring destination;
  if (!arguments.Required(1, source) || !arguments.Required(2, destination)) return LineFailed(arguments.Failure());
  if (!MakeRepositoryRelative(source)) return LineFailed(kNotRelative);
  const std::wstring localCopy = ScriptFolderPath(run.scriptPath, source);
  const int result = run.object.PivoSendFile(source.c_str(), destination.c_str(), localCopy.c_str());
  return result == 0 ? LineSucceeded() : LineFailed(AppendTransferResult(run.object, result));
}

// SP reads its arguments as file, section, key, value but passes them as section, key, file,
// value. A bad fourth argument reports the third-argument text, and unlisted results count as
// success.
LineResult RunSetProfile(ScriptRun& run, LineArguments& arguments) {
  std::wstring file;
  std::wstring section;
  std::wstring key;
  std::wstring value;
  if (!arguments.Required(1, file) || !arguments.Required(2, section) || !arguments.Required(3, key) ||
      !arguments.Required(4, value)) {
    return LineFailed(arguments.Failure());
  }
  return LineOutcome(ResultFailure(run.object.PivoSetProfile(section.c_str(), key.c_str(), file.c_str(), value.c_str()),
                                   {{PIVO_TOO_LONG, L"Arguments exceed packet size"}, {1, L"Client-side error"}},
                                   nullptr));
}

// XC passes both paths as written, with a null third argument, and reports failures the same way
// as SF.
LineResult RunXCopy(ScriptRun& run, LineArguments& arguments) {
  std::wstring source;
  std::wstring destination;
  if (!arguments.Required(1, source) || !arguments.Required(2, destination)) return LineFailed(arguments.Failure());
  const int result = run.object.PivoXCopy(source.c_str(), destination.c_str(), nullptr);
  return result == 0 ? LineSucceeded() : LineFailed(AppendTransferResult(run.object, result));
}
