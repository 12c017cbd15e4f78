#pragma once
// Carrying out the lines of a client script on a connected PV_IP_Obj: the
// state of one run, the arguments of one line and the table of commands.
// Internal to the interpreter (script_interpreter.cpp).

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/script/script_interpreter.h"
#include "services/ipclient/script/script_line_parser.h"

// One run of a script's lines.
struct ScriptRun {
  ScriptRun(PV_IP_Obj& runObject, std::wstring path) : object(runObject), scriptPath(std::move(path)) {}

  PV_IP_Obj& object;
  std::wstring scriptPath;
  bool skipQueries = false;
  int lineNumber = 0;
  bool firstLine = true;     // no line was carried out before this one
  bool lineFollows = false;  // the section holds a line after this one
  std::wstring lookAhead;    // the command of the next line, upper-cased
  const wchar_t* const* broadcastList = nullptr;
  RegrootForm Regroot() const { return RegrootFormFor(object.GetProtocolVersion()); }
};

// What a line gave: success (no failure text), or its failure text and the
// result that ends the script (1, or a postponement of QU).
struct LineResult {
  std::wstring failure;
  int scriptResult = kScriptFailed;
  bool Failed() const { return !failure.empty(); }
};
inline LineResult LineSucceeded() { return {}; }
// A line that failed with `failure`, or succeeded when it is empty.
inline LineResult LineOutcome(std::wstring failure) { return {std::move(failure), kScriptFailed}; }
inline LineResult LineFailed(std::wstring failure) { return LineOutcome(std::move(failure)); }

// The arguments of one line, taken in order.
class LineArguments {
 public:
  LineArguments(const ScriptRun& run, const wchar_t* cursor, bool ignoreErrors)
      : m_run(run), m_cursor(cursor), m_ignoreErrors(ignoreErrors) {}

  // The next argument, counted from 1 (`ordinal` names it in the failure
  // text; the fourth uses the text of the third). False when it is missing
  // or cannot be parsed and the line does not ignore its errors; the failure
  // text is then Failure(). With ignored errors it is true and `out` holds
  // what was parsed (empty when nothing).
  bool Required(int ordinal, std::wstring& out);

  // An argument whose absence selects another variant.
  enum class Optional { present, absent, failed };
  Optional Take(int ordinal, std::wstring& out);

  const std::wstring& Failure() const { return m_failure; }
  // The text not yet taken.
  const wchar_t* Rest() const { return m_cursor; }

 private:
  const ScriptRun& m_run;
  const wchar_t* m_cursor;
  bool m_ignoreErrors;
  std::wstring m_failure;
};

// "Error parsing first argument" and so on; from 3 on the third text.
std::wstring ArgumentParseError(int ordinal);

// A failure text by result: listed texts first, then -2 "Client timed-out"
// and -1 "Client not connected", then `otherwise` (null: the result counts
// as success). 0 is always success (an empty text).
struct ResultText {
  int result;
  const wchar_t* text;
};
inline constexpr const wchar_t* kUnknownError = L"Unknown error";
std::wstring ResultFailure(int result, std::initializer_list<ResultText> listed,
                           const wchar_t* otherwise = kUnknownError);

// The failure text of SF and XC: a prefix by result, the object's error
// status, " Return: " and the result.
std::wstring AppendTransferResult(const PV_IP_Obj& object, int result);

// The numeric value of an argument as the script writes it (leading
// digits; 0 when none).
long ArgumentNumber(std::wstring_view argument);

// A path on this server taken from a script must not step out of its
// folder with "..".
inline constexpr const wchar_t* kParentStepRefused = L"Path may not contain ..";

// How a command treats the "*" mark.
enum class StarRule { refused, accepted, skipped };

using CommandHandler = LineResult (*)(ScriptRun& run, LineArguments& arguments);

struct ScriptCommand {
  const wchar_t* code;
  const wchar_t* operation;  // the text of its failure message
  StarRule star;
  CommandHandler run;
};

// The command of an upper-cased code; null when unknown.
const ScriptCommand* FindScriptCommand(std::wstring_view code);

// Handlers, by area.
// script_check_commands.cpp
LineResult RunConfirmDocCapacity(ScriptRun&, LineArguments&);      // CD
LineResult RunConfirmDiskFreeSpace(ScriptRun&, LineArguments&);    // CF
LineResult RunConfirmDocGeometry(ScriptRun&, LineArguments&);      // CG
LineResult RunConfirmImage(ScriptRun&, LineArguments&);            // CI
LineResult RunConfirmOperatingSystem(ScriptRun&, LineArguments&);  // CO
LineResult RunConfirmRamSize(ScriptRun&, LineArguments&);          // CR
LineResult RunConfirmUser(ScriptRun&, LineArguments&);             // CU
LineResult RunConfirmVersion(ScriptRun&, LineArguments&);          // CV
// script_file_commands.cpp
LineResult RunAppendFile(ScriptRun&, LineArguments&);     // AF
LineResult RunDeleteFile(ScriptRun&, LineArguments&);     // DF
LineResult RunDeleteSection(ScriptRun&, LineArguments&);  // DS
LineResult RunDeleteTree(ScriptRun&, LineArguments&);     // DT
LineResult RunExecute(ScriptRun&, LineArguments&);        // EX
LineResult RunGetFile(ScriptRun&, LineArguments&);        // GF
LineResult RunSendFile(ScriptRun&, LineArguments&);       // SF
LineResult RunSetProfile(ScriptRun&, LineArguments&);     // SP
LineResult RunXCopy(ScriptRun&, LineArguments&);          // XC
// script_registry_commands.cpp
LineResult RunDeleteRegistryBranch(ScriptRun&, LineArguments&);  // DB
LineResult RunDeleteRegistryValue(ScriptRun&, LineArguments&);   // DR
LineResult RunGetRegistry(ScriptRun&, LineArguments&);           // GR
LineResult RunMergeRegistry(ScriptRun&, LineArguments&);         // MR
LineResult RunGetNetwork(ScriptRun&, LineArguments&);            // GN
LineResult RunSendNetwork(ScriptRun&, LineArguments&);           // SN
// script_session_commands.cpp
LineResult RunEndLockout(ScriptRun&, LineArguments&);   // EL
LineResult RunLockoutUser(ScriptRun&, LineArguments&);  // LU
LineResult RunLocalPause(ScriptRun&, LineArguments&);   // LP
LineResult RunQueryUser(ScriptRun&, LineArguments&);    // QU
LineResult RunReboot(ScriptRun&, LineArguments&);       // RB
LineResult RunShutdown(ScriptRun&, LineArguments&);     // SD
LineResult RunSetClient(ScriptRun&, LineArguments&);    // SC
LineResult RunSetTime(ScriptRun&, LineArguments&);      // ST
LineResult RunWaitLine(ScriptRun&, LineArguments&);     // WL
LineResult RunPause(ScriptRun&, LineArguments&);        // PS
