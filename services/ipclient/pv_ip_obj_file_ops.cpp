// Remote operations on the terminal's files.

#include "services/ipclient/payload_args.h"
#include "services/ipclient/pv_ip_obj.h"

// The payload text is checked before any field of m_packet is written, so a refused path leaves
// the shared packet as it was.
int PV_IP_Obj::PivoDeleteFile(const wchar_t* path) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string target = ToPayloadText(path);
  if (target.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  m_packet.command = AGENT_DELETE_FILE;
  SetPayloadTexts(m_packet, {target});
  const int result = Request(kTransactSeconds);
  // Request's -1 (no reply) becomes PIVO_NO_REPLY; any other result, the agent's status included,
  // is returned as it is.
  return result == -1 ? PIVO_NO_REPLY : result;
}
