// Remote operations that read the terminal's system: environment and
// operating system.

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/ipclient/payload_args.h"
#include "services/ipclient/pv_ip_obj.h"

namespace text = tolmira::text;

int PV_IP_Obj::PivoGetEnvVar(const wchar_t* name, wchar_t* out, int outSize) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string nameText = ToPayloadText(name);
  if (nameText.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  if (out == nullptr || outSize < static_cast<int>(kAgentPayloadSize)) return -4;
  m_packet.command = AGENT_ENVIRONMENT_VARIABLE;
  SetPayloadTexts(m_packet, {nameText});
  const int result = Request(kTransactSeconds);
  if (result == -1) return PIVO_NO_REPLY;
  // out is written only on success; a nonzero agent status is returned as it is.
  if (result == 0) CopyPayloadTextOut(out, outSize, PayloadText(m_packet));
  return result;
}

int PV_IP_Obj::PivoGetOS(wchar_t* out, int outSize) {
  if (out == nullptr || outSize < 3) return -1;
  // For a version-2 agent an unknown kind is learned on first use and cached in m_osKind. A failed
  // attempt leaves it unknown, so the next call tries again.
  if (m_protocolVersion == kAgentProtocolVersion2 && m_osKind == AGENT_OS_UNKNOWN) LearnVersion2OsKind();
  const std::string_view word = AgentOsKindText(m_osKind);
  text::copy_bounded(out, static_cast<std::size_t>(outSize), std::wstring_view(text::widen(word)));
  return word == "??" ? -3 : 0;
}

void PV_IP_Obj::LearnVersion2OsKind() {
  std::wstring word;
  wchar_t value[kAgentPayloadSize] = {};
  const int size = static_cast<int>(kAgentPayloadSize);
  // OS=Windows_NT, compared without case, means NT. Otherwise the first two characters of the
  // NUMBER entry name the kind, read from C:\IMAGE.VER and then from image.ver.
  if (PivoGetEnvVar(L"OS", value, size) == 0 && text::iequals(value, L"Windows_NT")) {
    word = L"NT";
  } else if (PivoGetProfile(L"Version", L"NUMBER", L"C:\\IMAGE.VER", value, size) == 0 ||
             PivoGetProfile(L"Version", L"NUMBER", L"image.ver", value, size) == 0) {
    word = std::wstring(value).substr(0, 2);
  }
  const auto kind = AgentOsKindFromText(text::narrow(word));
  // A word AgentOsKindFromText does not know, or no word at all, leaves the kind unknown.
  m_osKind = kind ? *kind : AGENT_OS_UNKNOWN;
}
