// Script lines on the terminal's registry and network settings.

#include <array>
#include <optional>

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/net/address.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/ipclient/remote/temporary_files.h"
#include "services/ipclient/script/named_network_settings.h"
#include "services/ipclient/script/script_commands.h"

namespace {

// A local file named by a script line stays where the script names it.
bool LocalPathAccepted(const std::wstring& path) { return HasNoParentStep(path); }

// Sends a settings file and has the terminal apply it. A result not listed
// is a failure too: the settings did not reach the terminal's registry.
LineResult SendNetworkSettingsFile(ScriptRun& run, const std::wstring& localFile) {
  // The code is mapped through ResultFailure. PIVO_TOO_LONG gets its own text, and other failing
  // codes get `otherwise`, which carries the number.
  const int result = run.object.PivoSendAndMergeNetworkSettings(localFile.c_str());
  // For example, a result of 7 gives "Network settings not applied on client (7)". The text is
  // built before the mapping so the code appears in the message.
  const std::wstring otherwise = tolmira::text::format(L"Network settings not applied on client (%d)", result);
  return LineOutcome(ResultFailure(result, {{PIVO_TOO_LONG, L"Arguments exceed packet size"}}, otherwise.c_str()));
}

// The named form: the first argument and every one after it are "KEY=VALUE";
// their lines go into a temporary settings file that is sent as above.
LineResult SendNamedNetworkSettings(ScriptRun& run, LineArguments& arguments, const std::wstring& first) {
  // The first argument was already taken as argument 1, so the loop asks for ordinals 2, 3 and so
  // on. It stops at the first absent one. For "IP=…" "MASK=…", ordinal 2 takes MASK and ordinal 3
  // ends the loop.
  std::wstring fileText;
  std::wstring argument = first;
  for (int ordinal = 2;; ++ordinal) {
    // AppendNamedNetworkSetting returns a non-empty text when the setting cannot be used. That
    // text becomes the line's failure before any file is created.
    const std::wstring failure = AppendNamedNetworkSetting(argument, fileText);
    if (!failure.empty()) return LineFailed(failure);
    const LineArguments::Optional next = arguments.Take(ordinal, argument);
    if (next == LineArguments::Optional::failed) return LineFailed(arguments.Failure());
    if (next == LineArguments::Optional::absent) break;
  }
  const std::optional<std::wstring> file = CreateTemporaryFile(L"ini");
  if (!file) return LineFailed(L"Could not create the network settings file");
  // The outcome starts as a write failure and is replaced only when the UTF-16LE text was written
  // and then sent.
  LineResult outcome = LineFailed(L"Could not write the network settings file");
  if (tolmira::fs::replace_file(*file, tolmira::text::to_utf16le_bytes(fileText)) == ERROR_SUCCESS) {
    outcome = SendNetworkSettingsFile(run, *file);
  }
  // The temporary file is deleted whatever the outcome, including when sending or applying it
  // failed.
  tolmira::fs::delete_file(*file);
  return outcome;
}

}  // namespace

// Argument 1 is the key. An optional argument 2 names a user and switches to the per-user call,
// which has its own code table.
LineResult RunDeleteRegistryBranch(ScriptRun& run, LineArguments& arguments) {
  std::wstring key;
  std::wstring user;
  if (!arguments.Required(1, key)) return LineFailed(arguments.Failure());
  const LineArguments::Optional withUser = arguments.Take(2, user);
  if (withUser == LineArguments::Optional::failed) return LineFailed(arguments.Failure());
  if (withUser == LineArguments::Optional::absent) {
    // Without a user, listed negative codes get their texts. Any other failing code reports that
    // at least one key remained.
    return LineOutcome(ResultFailure(run.object.PivoDeleteRegBranch(key.c_str()),
                                     {{-40, L"Invalid base key"},
                                      {-30, L"Error in format of key name"},
                                      {-20, L"Could not open parent key"},
                                      {-10, L"key name too long"},
                                      {PIVO_TOO_LONG, L"Registry branch name too long"}},
                                     L"At least one key not deleted"));
  }
  const int result = run.object.PivoDeleteUserBranch(key.c_str(), user.c_str());
  // Zero is taken as success before the mapping, because unlisted results are reported as a count.
  // A result of 3 gives "3 keys and/or branches were not deleted".
  if (result == 0) return LineSucceeded();
  const std::wstring otherwise = tolmira::text::format(L"%d keys and/or branches were not deleted", result);
  return LineOutcome(ResultFailure(result,
                                   {{-400, L"Root of given branch is not HKEY_CURRENT_USER"},
                                    {-300, L"internal SID buffer too short"},
                                    {-200, L"Unknown user - could not determine SID"},
                                    {-100, L"Registry API error during SID lookup"},
                                    {-40, L"unrecognized base key"},
                                    {-30, L"error in format of keyname string"},
                                    {-20, L"could not open parent key"},
                                    {-10, L"key name string too long (>1024)"},
                                    {PIVO_TOO_LONG, L"arguments too large for data packet"},
                                    {PIVO_NO_REPLY, L"timeout"},
                                    {PIVO_NOT_CONNECTED, L"target not connected"}},
                                   otherwise.c_str()));
}

// Argument 1 is the value path, with an optional user as in RunDeleteRegistryBranch. Neither table
// is given a fallback text, so codes not listed get ResultFailure's default.
LineResult RunDeleteRegistryValue(ScriptRun& run, LineArguments& arguments) {
  std::wstring value;
  std::wstring user;
  if (!arguments.Required(1, value)) return LineFailed(arguments.Failure());
  const LineArguments::Optional withUser = arguments.Take(2, user);
  if (withUser == LineArguments::Optional::failed) return LineFailed(arguments.Failure());
  if (withUser == LineArguments::Optional::absent) {
    return LineOutcome(
        ResultFailure(run.object.PivoDeleteRegVal(value.c_str()), {{PIVO_TOO_LONG, L"Registry value path too long"},
                                                                   {1, L"Invalid base key"},
                                                                   {2, L"Could not open parent key - may not exist"},
                                                                   {3, L"Key opened, could not delete value"},
                                                                   {4, L"keyname too long"},
                                                                   {5, L"keyname contains only a base key"}}));
  }
  // The per-user call uses a different code table from the machine-wide one, so the same number
  // means different things in the two branches.
  return LineOutcome(ResultFailure(run.object.PivoDeleteUserVal(value.c_str(), user.c_str()),
                                   {{PIVO_TOO_LONG, L"Arguments too long for data packet"},
                                    {1, L"Registry API error"},
                                    {2, L"Can't locate or Unknown Username"},
                                    {3, L"SID buffer too short"},
                                    {4, L"Value is not in the HKEY_CURRENT_USER branch"},
                                    {10, L"Could not identify base key"},
                                    {20, L"Could not open parent key - may not exist"},
                                    {30, L"Key open, could not delete value"},
                                    {40, L"keyname too long"},
                                    {50, L"keyname contains only a base key"}}));
}

// Key and local file are required, and the user is optional. The ".." check on the local file runs
// only after all arguments are read, so an argument error is reported first.
LineResult RunGetRegistry(ScriptRun& run, LineArguments& arguments) {
  std::wstring key;
  std::wstring localFile;
  std::wstring user;
  if (!arguments.Required(1, key) || !arguments.Required(2, localFile)) return LineFailed(arguments.Failure());
  const LineArguments::Optional withUser = arguments.Take(3, user);
  if (withUser == LineArguments::Optional::failed) return LineFailed(arguments.Failure());
  // A local file such as "..\out.reg" is refused with kParentStepRefused before anything is
  // fetched.
  if (!LocalPathAccepted(localFile)) return LineFailed(kParentStepRefused);
  if (withUser == LineArguments::Optional::absent) {
    return LineOutcome(ResultFailure(run.object.PivoExportAndGetReg(key.c_str(), localFile.c_str()),
                                     {{1, L"Server-side error"},
                                      {2, L"Regedit did not produce a .reg file"},
                                      {3, L"Could not transfer reg file from Client"}}));
  }
  return LineOutcome(ResultFailure(run.object.PivoExportAndGetUserReg(key.c_str(), localFile.c_str(), user.c_str()),
                                   {{PIVO_TOO_LONG, L"arguments too long for data packet"},
                                    {PIVO_NO_REPLY, L"timeout"},
                                    {PIVO_NOT_CONNECTED, L"target not connected"},
                                    {1, L"Registry API error during SID lookup"},
                                    {2, L"Unknown username"},
                                    {3, L"SID buffer too short"},
                                    {4, L"Root of desired branch is not HKEY_CURRENT_USER"},
                                    {5, L"Could not spawn regedit"},
                                    {6, L"Regedit did not export a file (default user may not be logged on)"},
                                    {7, L"Could not transfer .reg file from client"}}));
}

// Argument 1 is a local .reg file and argument 2 an optional user. Each form maps the same small
// numbers to different texts.
LineResult RunMergeRegistry(ScriptRun& run, LineArguments& arguments) {
  std::wstring localFile;
  std::wstring user;
  if (!arguments.Required(1, localFile)) return LineFailed(arguments.Failure());
  const LineArguments::Optional withUser = arguments.Take(2, user);
  if (withUser == LineArguments::Optional::failed) return LineFailed(arguments.Failure());
  if (!LocalPathAccepted(localFile)) return LineFailed(kParentStepRefused);
  if (withUser == LineArguments::Optional::absent) {
    return LineOutcome(
        ResultFailure(run.object.PivoSendAndMergeReg(localFile.c_str(), 0),
                      {{1, L"Could not send reg file to client"}, {2, L"Could not merge reg file on Client"}}));
  }
  return LineOutcome(ResultFailure(run.object.PivoSendAndMergeUserReg(localFile.c_str(), user.c_str(), 0),
                                   {{PIVO_NOT_CONNECTED, L"Could not send .reg file to client"},
                                    {1, L"Registry API error during SID lookup"},
                                    {2, L"Unknown User"},
                                    {3, L"SID buffer too short"},
                                    {4, L".reg file not found on client"},
                                    {5, L"GlobalReplace() error"},
                                    {6, L"could not spawn regedit on client"}}));
}

// The connected terminal's address is passed as wide text alongside the local file. No fallback
// text is given, so unlisted codes get ResultFailure's default.
LineResult RunGetNetwork(ScriptRun& run, LineArguments& arguments) {
  std::wstring localFile;
  if (!arguments.Required(1, localFile)) return LineFailed(arguments.Failure());
  if (!LocalPathAccepted(localFile)) return LineFailed(kParentStepRefused);
  const std::wstring address = tolmira::text::widen(tolmira::net::ipv4_text(run.object.GetAddress()));
  return LineOutcome(ResultFailure(run.object.PivoExportAndGetNetworkSettings(localFile.c_str(), address.c_str()),
                                   {{PIVO_TOO_LONG, L"Arguments exceed packet size"}}, nullptr));
}

// The first argument decides the form. A named setting sends KEY=VALUE arguments through a
// temporary file and so skips the path check. Any other argument is treated as a local settings
// file and must hold no ".." component.
LineResult RunSendNetwork(ScriptRun& run, LineArguments& arguments) {
  std::wstring first;
  if (!arguments.Required(1, first)) return LineFailed(arguments.Failure());
  if (IsNamedNetworkSetting(first)) return SendNamedNetworkSettings(run, arguments, first);
  if (!LocalPathAccepted(first)) return LineFailed(kParentStepRefused);
  return SendNetworkSettingsFile(run, first);
}
