// What the server reads and sets about a terminal as a whole: its image
// version and its identity settings.

#include <array>
#include <string>

#include "common/service_config_names.h"
#include "platform/fs/files/file_ops.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "services/common/service_log.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/remote/quoted_profile.h"
#include "services/ipclient/script/script_line_parser.h"
#include "services/ipclient/remote/temporary_files.h"

using tolmira::registry::REG_SZ;

namespace {

// The registry key whose Version and Build values make up the image text.
constexpr const wchar_t* kImageKey = L"HKEY_LOCAL_MACHINE\\Software\\KNT";

// A null or zero-sized message buffer is skipped without a message.
void WriteMessage(wchar_t* message, int messageSize, std::wstring_view text) {
  if (message != nullptr && messageSize > 0) {
    tolmira::text::copy_bounded(message, static_cast<std::size_t>(messageSize), text);
  }
}

}  // namespace

int PV_IP_Obj::PivoGetImage(wchar_t* out, int outSize) {
  // With no base directory in the global transfer settings, nothing is tried and the result is -2.
  if (GetGlobalTransferSettings().baseDirectory.empty()) return -2;
  if (out == nullptr || outSize <= 0) return -4;
  std::wstring version;
  std::wstring build;
  // A version-2 agent has its key exported to a temporary INI file, which is fetched and read with
  // quoted value names; the file is deleted whether the export worked or not.
  if (m_protocolVersion == kAgentProtocolVersion2) {
    if (const auto file = CreateTemporaryFile(L"ini")) {
      if (PivoExportAndGetReg(kImageKey, file->c_str()) == 0) {
        version = ReadQuotedProfileString(*file, kImageKey, L"\"Version\"");
        build = ReadQuotedProfileString(*file, kImageKey, L"\"Build\"");
      }
      tolmira::fs::delete_file(*file);
    }
  } else {
    wchar_t value[kPivoTextChars] = {};
    // The same buffer is used for both reads; each value is kept only when its read returns 0.
    if (PivoGetRegVal(kImageKey, L"Version", REG_SZ, value, kPivoTextChars) == 0) version = value;
    if (PivoGetRegVal(kImageKey, L"Build", REG_SZ, value, kPivoTextChars) == 0) build = value;
  }
  if (!version.empty()) LogMessage(LogLevel::activity, L"Found Version %s", version);
  if (!build.empty()) LogMessage(LogLevel::activity, L"Found Build %s", build);
  // Version and Build are joined with no separator: "5.1" and "200" give "5.1200".
  if (!version.empty() || !build.empty()) {
    tolmira::text::copy_bounded(out, static_cast<std::size_t>(outSize), std::wstring_view(version + build));
    return 0;
  }
  // When neither registry value was found, the NUMBER entry of the terminal's image version file
  // is used instead; if that read fails too, the result is -4.
  wchar_t number[kPivoTextChars] = {};
  if (PivoGetProfile(L"Version", L"NUMBER", config_names::kTerminalImageVersionFile, number, kPivoTextChars) != 0)
    return -4;
  tolmira::text::copy_bounded(out, static_cast<std::size_t>(outSize), std::wstring_view(number));
  return 0;
}

int PV_IP_Obj::PivoSetClientInfo(const wchar_t* argumentText, const wchar_t* scriptPath, wchar_t* message,
                                 int messageSize) {
  if (argumentText == nullptr || scriptPath == nullptr) return -2;
  if (!m_connected) return PIVO_NOT_CONNECTED;
  // Only Windows terminals are supported; any other OS gives -3 with a message.
  if (!IsWindowsOsKind(m_osKind)) {
    WriteMessage(message, messageSize, L"SC does not support client's OS");
    return -3;
  }
  // Computer name, contact, location and the three custom values.
  std::array<std::wstring, 6> arguments;
  const wchar_t* cursor = argumentText;
  // ParseArgument moves the cursor forward through argumentText; all six quoted arguments must
  // parse, in the form that matches the protocol version.
  for (std::wstring& argument : arguments) {
    if (ParseArgument(cursor, argument, scriptPath, RegrootFormFor(m_protocolVersion)) != kArgumentParsed) {
      WriteMessage(message, messageSize, L"Error parsing parameters");
      return -3;
    }
  }
  const std::wstring computerNameKey = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\";
  struct Setting {
    std::wstring key;
    const wchar_t* value;
    const std::wstring& data;
  };
  const std::wstring changed = L"TRUE";
  // The computer name goes to three places, and a "TRUE" flag marks the change; the references in
  // data point at arguments and changed, which outlive the array.
  const Setting settings[] = {
      {computerNameKey + L"ActiveComputerName", L"ComputerName", arguments[0]},
      {computerNameKey + L"ComputerName", L"ComputerName", arguments[0]},
      {L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"HostName", arguments[0]},
      {config_names::kTerminalEarlierGenerationKey, L"ComputerNameChanged", changed},
      {config_names::kTerminalSnmpAgentKey, L"sysContact", arguments[1]},
      {config_names::kTerminalSnmpAgentKey, L"sysLocation", arguments[2]},
      {config_names::kTerminalCustomKey, L"1", arguments[3]},
      {config_names::kTerminalCustomKey, L"2", arguments[4]},
      {config_names::kTerminalCustomKey, L"3", arguments[5]},
  };
  bool failed = false;
  // Every setting is tried even after one fails; any failure gives a single -3 that does not say
  // which one failed.
  for (const Setting& setting : settings) {
    if (PivoSetRegVal(setting.key.c_str(), setting.value, REG_SZ, setting.data.c_str()) != 0) failed = true;
  }
  if (failed) {
    WriteMessage(message, messageSize, L"One of the SC sets failed.");
    return -3;
  }
  return 0;
}
