// Remote operations on INI files of the terminal.

#include "services/ipclient/payload_args.h"
#include "services/ipclient/pv_ip_obj.h"

int PV_IP_Obj::PivoGetProfile(const wchar_t* section, const wchar_t* key, const wchar_t* file, wchar_t* out,
                              int outSize) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string sectionText = ToPayloadText(section);
  const std::string keyText = ToPayloadText(key);
  const std::string fileText = ToPayloadText(file);
  // The three texts plus 3 must stay below 510: 100 + 20 + 386 + 3 = 509 passes, and one more
  // character gives PIVO_TOO_LONG.
  if (sectionText.size() + keyText.size() + fileText.size() + 3 >= 510) return PIVO_TOO_LONG;
  // out must hold at least kAgentPayloadSize wide characters; this is checked before the packet is
  // built.
  if (out == nullptr || outSize < static_cast<int>(kAgentPayloadSize)) return -4;
  m_packet.command = AGENT_GET_PROFILE;
  SetPayloadTexts(m_packet, {sectionText, keyText, fileText});
  const int result = Request(kTransactSeconds);
  if (result == -1) return PIVO_NO_REPLY;
  // Any nonzero agent status becomes 1, and out is then left untouched.
  if (result != 0) return 1;
  CopyPayloadTextOut(out, outSize, PayloadText(m_packet));
  return 0;
}
