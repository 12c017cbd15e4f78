// Remote operations on the terminal's system: environment, operating
// system, memory, clock, programs and restarts.

#include <chrono>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/ipclient/remote/operation_result.h"
#include "services/ipclient/remote/payload_args.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/remote/system_time.h"

namespace text = tolmira::text;

// Nothing is sent when disconnected, when the name's payload text is at least a whole payload
// long, or when the out buffer is null or shorter than a payload (-4). Only a result of 0 copies
// the reply's payload text into out.
int PV_IP_Obj::PivoGetEnvVar(const wchar_t* name, wchar_t* out, int outSize) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string nameText = ToPayloadText(name);
  if (nameText.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  if (out == nullptr || outSize < static_cast<int>(kAgentPayloadSize)) return -4;
  const int result = OperationResult(RequestTexts(AGENT_ENVIRONMENT_VARIABLE, {nameText}), PIVO_NO_REPLY);
  if (result == 0) CopyPayloadTextOut(out, outSize, PayloadText(m_packet));
  return result;
}

int PV_IP_Obj::PivoGetOS(wchar_t* out, int outSize) {
  if (out == nullptr || outSize < 3) return -1;
  // The OS kind of a version-2 agent is learned on any call that still finds it unknown. Agents of
  // other versions report whatever m_osKind already holds.
  if (m_protocolVersion == kAgentProtocolVersion2 && m_osKind == AGENT_OS_UNKNOWN) LearnVersion2OsKind();
  const std::string_view word = AgentOsKindText(m_osKind);
  text::copy_bounded(out, static_cast<std::size_t>(outSize), std::wstring_view(text::widen(word)));
  return word == "??" ? -3 : 0;
}

void PV_IP_Obj::LearnVersion2OsKind() {
  std::wstring word;
  wchar_t value[kAgentPayloadSize] = {};
  const int size = static_cast<int>(kAgentPayloadSize);
  // The OS environment variable is asked first, and its value Windows_NT, in any case, gives "NT".
  if (PivoGetEnvVar(L"OS", value, size) == 0 && text::iequals(value, L"Windows_NT")) {
    word = L"NT";
  } else if (PivoGetProfile(L"Version", L"NUMBER", L"C:\\IMAGE.VER", value, size) == 0 ||
             PivoGetProfile(L"Version", L"NUMBER", L"image.ver", value, size) == 0) {
    // When the OS variable is not Windows_NT, the first two characters of NUMBER in section
    // Version of C:\IMAGE.VER are used, or else of image.ver. When both reads fail, the word stays
    // empty.
    word = std::wstring(value).substr(0, 2);
  }
  const auto kind = AgentOsKindFromText(text::narrow(word));
  // A word the lookup does not map leaves the kind unknown, so a later PivoGetOS asks the terminal
  // again.
  m_osKind = kind ? *kind : AGENT_OS_UNKNOWN;
}

int PV_IP_Obj::PivoGetRamSize(unsigned long* out) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const int result = OperationResult(RequestTexts(AGENT_RAM_SIZE, {}), PIVO_NO_REPLY, 1);
  // The reply's argument is read as an unsigned 32-bit number. When out is null, the call only
  // reports the result.
  if (result == 0 && out != nullptr) *out = static_cast<std::uint32_t>(m_packet.argument);
  return result;
}

int PV_IP_Obj::PivoSetSystemTime() {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const SystemTimeRecord now = UtcSystemTime(std::chrono::system_clock::now());
  m_packet.command = AGENT_SET_SYSTEM_TIME;
  // The payload is zeroed before the 16-byte time record goes in, so every byte after the record
  // is zero.
  m_packet.payload.fill(0);
  std::copy(now.begin(), now.end(), m_packet.payload.begin());
  return OperationResult(Request(kTransactSeconds), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoExecOnClient(const wchar_t* commandLine) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string command = ToPayloadText(commandLine);
  if (command.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  // The count is zeroed so that no value left by an earlier request travels with the command.
  m_packet.count = 0;
  return OperationResult(RequestTexts(AGENT_HANDSHAKE_EXECUTE, {command}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoRebootTarget(bool shutDown, bool pauseFollows) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  // The two flags travel as 1 or 0, shutDown in argument and pauseFollows in count.
  m_packet.argument = shutDown ? 1 : 0;
  m_packet.count = pauseFollows ? 1 : 0;
  return OperationResult(RequestTexts(AGENT_REBOOT, {}), PIVO_NO_REPLY, 1);
}

int PV_IP_Obj::PivoResetCPU() {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  return OperationResult(RequestTexts(AGENT_RESET_CPU, {}), 1, 2);
}
