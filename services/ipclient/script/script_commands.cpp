// The table of script commands and what their handlers share.

#include "services/ipclient/script/script_commands.h"

#include <array>
#include <cwctype>

#include "platform/text/format.h"

namespace {

// Each entry's operation text goes into that command's failure message, and its StarRule says how
// a "*" mark is treated. The search is linear and stops at the first match, so a second entry with
// the same code would never run.
constexpr std::array kCommands = {
    ScriptCommand{L"AF", L"Append file", StarRule::refused, RunAppendFile},
    ScriptCommand{L"CD", L"Confirm DOC capacity", StarRule::refused, RunConfirmDocCapacity},
    ScriptCommand{L"CF", L"Confirm Disk Free Space", StarRule::refused, RunConfirmDiskFreeSpace},
    ScriptCommand{L"CG", L"Confirm DOC geometry", StarRule::refused, RunConfirmDocGeometry},
    ScriptCommand{L"CI", L"Confirm Image", StarRule::refused, RunConfirmImage},
    ScriptCommand{L"CO", L"Confirm Operating System", StarRule::refused, RunConfirmOperatingSystem},
    ScriptCommand{L"CR", L"Confirm RAM size", StarRule::refused, RunConfirmRamSize},
    ScriptCommand{L"CU", L"Confirm User", StarRule::refused, RunConfirmUser},
    ScriptCommand{L"CV", L"Confirm Version", StarRule::refused, RunConfirmVersion},
    ScriptCommand{L"DB", L"Delete Registry Branch", StarRule::accepted, RunDeleteRegistryBranch},
    ScriptCommand{L"DF", L"Delete File", StarRule::accepted, RunDeleteFile},
    ScriptCommand{L"DR", L"Delete Registry Value", StarRule::accepted, RunDeleteRegistryValue},
    ScriptCommand{L"DS", L"Delete Section", StarRule::refused, RunDeleteSection},
    ScriptCommand{L"DT", L"Delete Tree", StarRule::accepted, RunDeleteTree},
    ScriptCommand{L"EL", L"End Lockout", StarRule::accepted, RunEndLockout},
    ScriptCommand{L"EX", L"Execute", StarRule::accepted, RunExecute},
    ScriptCommand{L"GF", L"Get File", StarRule::refused, RunGetFile},
    ScriptCommand{L"GN", L"Get Network", StarRule::refused, RunGetNetwork},
    ScriptCommand{L"GR", L"Get Registry", StarRule::refused, RunGetRegistry},
    ScriptCommand{L"LP", L"Local Pause command", StarRule::refused, RunLocalPause},
    ScriptCommand{L"LU", L"Lockout User", StarRule::accepted, RunLockoutUser},
    ScriptCommand{L"MR", L"Merge Registry", StarRule::accepted, RunMergeRegistry},
    ScriptCommand{L"PS", L"Pause command", StarRule::refused, RunPause},
    ScriptCommand{L"QU", L"Query User", StarRule::refused, RunQueryUser},
    ScriptCommand{L"RB", L"Reboot", StarRule::accepted, RunReboot},
    ScriptCommand{L"SC", L"SetClient command", StarRule::skipped, RunSetClient},
    ScriptCommand{L"SD", L"Shutdown command", StarRule::refused, RunShutdown},
    ScriptCommand{L"SF", L"Send File", StarRule::refused, RunSendFile},
    ScriptCommand{L"SN", L"Send Network", StarRule::refused, RunSendNetwork},
    ScriptCommand{L"SP", L"Set Profile", StarRule::refused, RunSetProfile},
    ScriptCommand{L"ST", L"Set Time", StarRule::skipped, RunSetTime},
    ScriptCommand{L"WL", L"WL", StarRule::refused, RunWaitLine},
    ScriptCommand{L"XC", L"XCopy", StarRule::refused, RunXCopy},
};

}  // namespace

// The comparison is exact and case-sensitive, so "sf" finds nothing and callers must pass the code
// upper-cased.
const ScriptCommand* FindScriptCommand(std::wstring_view code) {
  for (const ScriptCommand& command : kCommands) {
    if (code == command.code) return &command;
  }
  return nullptr;
}

// Any ordinal other than 1 or 2, including the fourth argument of SP, gets the third-argument
// text.
std::wstring ArgumentParseError(int ordinal) {
  switch (ordinal) {
    case 1:
      return L"Error parsing first argument";
    case 2:
      return L"Error parsing second argument";
    default:
      return L"Error parsing third argument";
  }
}

// ParseArgument moves m_cursor past what it read, so calls must come in argument order. When the
// line ignores errors, even a missing or unparsable argument counts as taken and m_failure stays
// as it was.
bool LineArguments::Required(int ordinal, std::wstring& out) {
  const int parsed = ParseArgument(m_cursor, out, m_run.scriptPath, m_run.Regroot());
  if (parsed == kArgumentParsed || m_ignoreErrors) return true;
  m_failure = ArgumentParseError(ordinal);
  return false;
}

LineArguments::Optional LineArguments::Take(int ordinal, std::wstring& out) {
  const int parsed = ParseArgument(m_cursor, out, m_run.scriptPath, m_run.Regroot());
  if (parsed == kArgumentParsed) return Optional::present;
  // Absence is never a failure here, and a parse error becomes absence when errors are ignored.
  if (parsed == kArgumentAbsent || m_ignoreErrors) return Optional::absent;
  m_failure = ArgumentParseError(ordinal);
  return Optional::failed;
}

std::wstring ResultFailure(int result, std::initializer_list<ResultText> listed, const wchar_t* otherwise) {
  // Zero is tested first, so no listed entry can turn success into failure. Listed entries come
  // before the connection results and so replace their texts. A null `otherwise` gives an empty
  // text, which LineOutcome treats as success: AF with an unlisted result 3 succeeds.
  if (result == 0) return {};
  for (const ResultText& entry : listed) {
    if (entry.result == result) return entry.text;
  }
  if (result == PIVO_NO_REPLY) return L"Client timed-out";
  if (result == PIVO_NOT_CONNECTED) return L"Client not connected";
  return otherwise == nullptr ? std::wstring() : std::wstring(otherwise);
}

std::wstring AppendTransferResult(const PV_IP_Obj& object, int result) {
  const wchar_t* prefix = L"";
  // Each result has at most one prefix. The -6 prefix has no separator, so the status follows it
  // directly. For example, -1 with status "no answer" gives "TimeOut: no answer Return: -1".
  if (result == -6) prefix = L"Unable To Verify Directory";
  if (result == -2) prefix = L"FTP Server Returned Unknown Response: ";
  if (result == -1) prefix = L"TimeOut: ";
  return tolmira::text::format(L"%s%s Return: %d", prefix, object.GetErrorStatus(), result);
}

// Skips spaces and tabs, reads one sign, then reads digits up to the first non-digit. Digits stop
// being read once the value reaches 100000000, so at most nine are taken: " -42kb" gives -42,
// "abc" gives 0, and "12345678901" gives 123456789.
long ArgumentNumber(std::wstring_view argument) {
  std::size_t i = 0;
  while (i < argument.size() && (argument[i] == L' ' || argument[i] == L'\t')) ++i;
  bool negative = false;
  if (i < argument.size() && (argument[i] == L'-' || argument[i] == L'+')) negative = argument[i++] == L'-';
  long value = 0;
  for (; i < argument.size() && std::iswdigit(argument[i]) && value < 100000000L; ++i) {
    value = value * 10 + (argument[i] - L'0');
  }
  return negative ? -value : value;
}
