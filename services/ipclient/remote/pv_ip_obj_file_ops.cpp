// Remote operations on the terminal's files.

#include "services/ipclient/remote/operation_result.h"
#include "services/ipclient/remote/payload_args.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace {

// The waits of the requests that work on whole trees.
constexpr int kDelTreeSeconds = 120;
// This wait and kDelTreeSeconds are passed to RequestTexts in place of its default wait, because
// tree requests run longer.
constexpr int kSaveTreeSeconds = 40;

// The shortest out buffer of a file version.
constexpr int kFileVersionChars = 20;

}  // namespace

// A path whose payload text is kAgentPayloadSize bytes or longer is refused before anything is
// sent.
int PV_IP_Obj::PivoDeleteFile(const wchar_t* path) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string target = ToPayloadText(path);
  if (target.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_DELETE_FILE, {target}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoDeleteDir(const wchar_t* path) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string target = ToPayloadText(path);
  // This method returns 1 for a path that is too long, and passes 2 and 3 to OperationResult,
  // where its siblings use the PIVO_ codes.
  if (target.size() >= kAgentPayloadSize) return 1;
  return OperationResult(RequestTexts(AGENT_DELETE_DIRECTORY, {target}), 2, 3);
}

int PV_IP_Obj::PivoDelTree(const wchar_t* path) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string target = ToPayloadText(path);
  if (target.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_DELETE_TREE, {target}, kDelTreeSeconds), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoSetAttribs(const wchar_t* path, bool hidden, bool system) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string target = ToPayloadText(path);
  // A path that is too long returns PIVO_NO_REPLY here, not PIVO_TOO_LONG. The two flags travel in
  // the packet's argument and count, each as 0 or 1.
  if (target.size() >= kAgentPayloadSize) return PIVO_NO_REPLY;
  m_packet.argument = hidden ? 1 : 0;
  m_packet.count = system ? 1 : 0;
  return OperationResult(RequestTexts(AGENT_SET_ATTRIBUTES, {target}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoSaveTree(const wchar_t* text1, const wchar_t* text2) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string first = ToPayloadText(text1);
  const std::string second = ToPayloadText(text2);
  // The two texts plus 3 bytes must fit in the payload; PivoAppendFile allows 2. Too long returns
  // 2.
  if (first.size() + second.size() + 3 > kAgentPayloadSize) return 2;
  return OperationResult(RequestTexts(AGENT_SAVE_TREE, {first, second}, kSaveTreeSeconds), 1, 3);
}

int PV_IP_Obj::PivoAppendFile(const wchar_t* file1, const wchar_t* file2) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string first = ToPayloadText(file1);
  const std::string second = ToPayloadText(file2);
  if (first.size() + second.size() + 2 > kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_APPEND_FILE, {first, second}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoGetFileVersion(const wchar_t* path, wchar_t* out, int outSize) {
  // The length checks come before the connection's.
  const std::string target = ToPayloadText(path);
  // A path that is too long returns -4.
  if (target.size() >= kAgentPayloadSize) return -4;
  // `out` must hold at least kFileVersionChars wide characters. The version text is copied into it
  // only when the result is 0.
  if (out == nullptr || outSize < kFileVersionChars) return PIVO_TOO_LONG;
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const int result = OperationResult(RequestTexts(AGENT_FILE_VERSION, {target}), PIVO_NO_REPLY);
  if (result == 0) CopyPayloadTextOut(out, outSize, PayloadText(m_packet));
  return result;
}
