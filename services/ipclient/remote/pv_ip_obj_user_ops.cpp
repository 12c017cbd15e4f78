// Remote operations on the terminal's user: questions, lockout and
// impersonation, the user's name and folders.

#include <algorithm>

#include "services/ipclient/remote/operation_result.h"
#include "services/ipclient/remote/payload_args.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace {

// The user's answer arrives within the time the user was given and this.
constexpr int kQueryUserExtraSeconds = 10;
// A lockout is cancelled only after the terminal had time to set it.
constexpr int kCancelLockoutDelaySeconds = 2;
// The shortest out buffer of a folder path.
constexpr int kFolderPathChars = 260;

}  // namespace

int PV_IP_Obj::PivoQueryUser(long buttons, long seconds) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  m_packet.argument = static_cast<std::int32_t>(buttons);
  m_packet.count = static_cast<std::int32_t>(seconds);
  const int wait = static_cast<int>(std::max(0L, seconds)) + kQueryUserExtraSeconds;
  const int result = OperationResult(RequestTexts(AGENT_QUERY_USER, {}, wait), PIVO_NO_REPLY, -3);
  return result == 0 ? m_packet.argument : result;
}

int PV_IP_Obj::PivoLockoutUser() {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  return OperationResult(RequestTexts(AGENT_LOCK_OUT_USER, {}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoCancelLockout() {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  if (!InterruptibleSleep(kCancelLockoutDelaySeconds * 1000UL)) return PIVO_NO_REPLY;
  return OperationResult(RequestTexts(AGENT_CANCEL_LOCKOUT, {}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoImpersonate(const wchar_t* text1, const wchar_t* text2) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string first = ToPayloadText(text1);
  const std::string second = ToPayloadText(text2);
  if (first.size() + second.size() + 2 > kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_IMPERSONATE, {first, second}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoCancelImpersonate() {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  return OperationResult(RequestTexts(AGENT_CANCEL_IMPERSONATION, {}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoGetUsername(wchar_t* out) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const int result = OperationResult(RequestTexts(AGENT_USER_NAME, {}), PIVO_NO_REPLY);
  if (result == 0) CopyPayloadTextOut(out, kPivoTextChars, PayloadText(m_packet));
  return result;
}

int PV_IP_Obj::PivoGetAppdataFolder(wchar_t* out, int outSize) {
  if (out == nullptr || outSize < kFolderPathChars) return PIVO_TOO_LONG;
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const int result = OperationResult(RequestTexts(AGENT_APPDATA_FOLDER, {}), PIVO_NO_REPLY);
  if (result == 0) CopyPayloadTextOut(out, outSize, PayloadText(m_packet));
  return result;
}
