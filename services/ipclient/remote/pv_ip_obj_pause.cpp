// PV_IP_Obj's side of the end-pause hand-over: the pause file, the set-up of
// the end-pause program on the terminal, and the wait for its report.

#include <string>
#include <thread>

#include "platform/fs/files/file_ops.h"
#include "platform/net/address.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/ipclient/brantock_helpers.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/script/script_pause.h"

namespace text = tolmira::text;
namespace registry = tolmira::registry;

namespace {

constexpr unsigned long kWaitStepMs = 1000;

constexpr const wchar_t* kAgentServiceKey = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\TolmiraAgent";
constexpr const wchar_t* kAgentAppPathKey =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PivoServ.exe";
constexpr const wchar_t* kAgentDefaultFolder = L"C:\\Program Files\\Tolmira\\q";
constexpr const wchar_t* kRunOnceKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const wchar_t* kRunOnceValue = L"Holdvane";
constexpr const wchar_t* kWindowsDestinationV3 = L"c:\\Program Files\\Tolmira\\Holdvane.exe";
constexpr const wchar_t* kWindowsDestinationV2 = L"C:\\Program Files\\Tolmira\\Holdvane.exe";
constexpr const wchar_t* kUnixDestination = L"/wfs/Holdvane.exe";
constexpr const wchar_t* kRepositorySource = L"Holdvane\\Holdvane.exe";
constexpr const wchar_t* kInstallKey = L"SOFTWARE\\Tolmira\\Install";
constexpr const wchar_t* kProgramName = L"Holdvane.exe";
constexpr int kPathChars = 260;

void write_message(wchar_t* message, long size, std::wstring_view textValue) {
  if (message != nullptr && size > 0) text::copy_bounded(message, static_cast<std::size_t>(size), textValue);
}

// The server's copy of the end-pause program that sizes the transfer: the
// installation's repository user folder (domain, then user name) followed by
// the program name; empty when the values or the file are missing.
std::wstring local_program_copy() {
  std::wstring domain;
  std::wstring user;
  if (registry::read_string(registry::HKEY_LOCAL_MACHINE, kInstallKey, L"Software Repository User Domain", domain,
                            kPathChars) != ERROR_SUCCESS ||
      registry::read_string(registry::HKEY_LOCAL_MACHINE, kInstallKey, L"Software Repository UserName", user,
                            kPathChars) != ERROR_SUCCESS) {
    return {};
  }
  std::wstring path = domain;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += user;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += kProgramName;
  return tolmira::fs::file_exists(path) ? path : std::wstring();
}

// A terminal that reported no MAC (all zeros, or none) cannot be known by it:
// any end-pause program that learnt no MAC would send the same.
bool IsKnownMac(std::wstring_view mac) {
  return mac.find_first_not_of(L'0') != std::wstring_view::npos;
}

}  // namespace

const wchar_t* PauseIniPath(std::int32_t osKind) {
  if (osKind == AGENT_OS_CE) return L"/pause.ini";
  if (IsUnixOsKind(osKind)) return L"/etc/pause.ini";
  return L"C:\\pause.ini";
}

int PV_IP_Obj::WritePauseIni() {
  if (!m_connected || m_clientInfo == nullptr) return -1;
  const wchar_t* path = PauseIniPath(m_osKind);
  const std::wstring address = text::widen(tolmira::net::ipv4_text(LocalInterfaceAddress()));
  const std::wstring thread = std::to_wstring(m_ownerThreadId);
  PivoSetProfile(kPauseServerSection, kPauseAddressKey, path, address.c_str());
  PivoSetProfile(kPauseServerSection, kPauseThreadKey, path, thread.c_str());
  PivoSetProfile(kPauseServerSection, kPauseIntervalKey, path, kPauseIntervalValue);
  PivoSetProfile(kPauseServerSection, kPauseAttemptsKey, path, kPauseAttemptsValue);
  return 0;
}

int PV_IP_Obj::DeletePauseIni() {
  if (!m_connected) return -1;
  PivoDeleteFile(PauseIniPath(m_osKind));
  return 0;
}

int PV_IP_Obj::SetupHoldvane() {
  if (!m_connected) return SETUP_HOLDVANE_NOT_CONNECTED;
  if (WritePauseIni() != 0) return SETUP_HOLDVANE_PAUSE_INI_FAILED;

  const bool windows = IsWindowsOsKind(m_osKind);
  std::wstring destination;
  if (m_protocolVersion == kAgentProtocolVersion3) {
    if (windows) {
      wchar_t agentPath[kPathChars] = {};
      if (m_osKind == AGENT_OS_95) {
        if (PivoGetRegVal(kAgentAppPathKey, L"", registry::REG_SZ, agentPath, kPathChars) != 0 ||
            agentPath[0] == L'\0') {
          text::copy_bounded(agentPath, kAgentDefaultFolder);
        }
      } else {
        PivoGetRegVal(kAgentServiceKey, L"ImagePath", registry::REG_EXPAND_SZ, agentPath, kPathChars);
      }
      if (std::wstring_view(agentPath).find(L'\\') == std::wstring_view::npos) return SETUP_HOLDVANE_NO_AGENT_FOLDER;
      destination = kWindowsDestinationV3;
    } else if (IsUnixOsKind(m_osKind)) {
      destination = kUnixDestination;
    } else {
      return SETUP_HOLDVANE_NO_AGENT_FOLDER;
    }
  } else if (m_osKind == AGENT_OS_NT || m_osKind == AGENT_OS_95) {
    destination = kWindowsDestinationV2;
  } else if (m_osKind == AGENT_OS_LX) {
    destination = kUnixDestination;
  } else {
    return SETUP_HOLDVANE_NO_PROGRAM;
  }

  // Unix-like terminals get no source: their run-once step fails anyway.
  const std::wstring source = windows ? kRepositorySource : L"";
  const std::wstring localCopy = windows ? local_program_copy() : std::wstring();

  const int runOnce = PivoSetRegVal(kRunOnceKey, kRunOnceValue, registry::REG_SZ, destination.c_str()) == 0
                          ? SETUP_HOLDVANE_OK
                          : SETUP_HOLDVANE_RUN_ONCE_FAILED;
  if (PivoSendFile(source.c_str(), destination.c_str(), localCopy.empty() ? nullptr : localCopy.c_str()) != 0) {
    return SETUP_HOLDVANE_SEND_FAILED;
  }
  return runOnce;
}

int PV_IP_Obj::WaitHoldvane(int seconds) {
  if (seconds <= 0) return WAIT_HOLDVANE_TIMED_OUT;
  if (!SetState(IP_OBJ_WAITING, IP_OBJ_IDLE)) return WAIT_HOLDVANE_NOT_IDLE;

  int result = WAIT_HOLDVANE_TIMED_OUT;
  for (int waited = 0;;) {
    const bool slept = InterruptibleSleep(kWaitStepMs);
    if (GetState() == IP_OBJ_ARRIVED) {
      result = WAIT_HOLDVANE_ARRIVED;
      break;
    }
    if (!slept) {
      result = WAIT_HOLDVANE_SHUTDOWN;
      break;
    }
    if (++waited >= seconds) break;
  }

  // Back to idle. A report that the listener is copying right now is let
  // finish (the copy is short), and one that arrived meanwhile counts.
  for (;;) {
    const IP_OBJ_STATE state = GetState();
    if (state == IP_OBJ_COPYING) {
      std::this_thread::yield();
      continue;
    }
    if (state == IP_OBJ_ARRIVED) result = WAIT_HOLDVANE_ARRIVED;
    if (SetState(IP_OBJ_IDLE, state)) return result;
  }
}

bool PV_IP_Obj::TakeHoldvanePacket(const AGENT_PACKET& packet, std::uint32_t peer, std::wstring& refusal) {
  if (!SetState(IP_OBJ_COPYING, IP_OBJ_WAITING)) {
    refusal = L"not waiting for it";
    return false;
  }
  // The paused terminal is known by its MAC, from whatever address it comes
  // back at after the restart, or by the address it was paused at: its
  // end-pause program may have learnt no MAC, or that of another card.
  const std::string reportedMac = AgentMacText(packet.mac);
  const bool namesPausedMac = IsKnownMac(m_pausedMac) && text::iequals(text::widen(reportedMac), m_pausedMac);
  if (!namesPausedMac && peer != m_pausedAddress) {
    refusal = text::format(L"it names MAC %S; the paused terminal is %s at %S", reportedMac, m_pausedMac,
                           tolmira::net::ipv4_text(m_pausedAddress));
    SetState(IP_OBJ_WAITING, IP_OBJ_COPYING);
    return false;
  }
  const std::int32_t osKind = m_packet.os_kind;
  m_packet = packet;
  m_packet.os_kind = osKind;
  SetState(IP_OBJ_ARRIVED, IP_OBJ_COPYING);
  return true;
}

int PV_IP_Obj::PivoPauseScript(long seconds, wchar_t* message, long messageSize) {
  if (!m_connected) {
    write_message(message, messageSize, kPauseNotConnectedText);
    return PAUSE_SCRIPT_FAILED;
  }
  m_pausedMac = m_macText;
  m_pausedAddress = m_address;
  PivoDisconnect();
  const int waited = WaitHoldvane(static_cast<int>(seconds));
  if (waited == WAIT_HOLDVANE_ARRIVED) {
    if (m_packet.status == 0) return PAUSE_SCRIPT_OK;
    write_message(message, messageSize, text::widen(PayloadText(m_packet)));
    return PAUSE_SCRIPT_CLIENT_ERROR;
  }
  write_message(message, messageSize,
                waited == WAIT_HOLDVANE_TIMED_OUT  ? kPauseNeverGotResponseText
                : waited == WAIT_HOLDVANE_NOT_IDLE ? kPauseStateErrorText
                                                   : kPauseShutdownText);
  return PAUSE_SCRIPT_FAILED;
}
