// Remote operations on INI files of the terminal.

#include "services/ipclient/remote/operation_result.h"
#include "services/ipclient/remote/payload_args.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace {

// A write to an INI file is repeated until the agent takes it.
constexpr int kSetProfileAttempts = 6;

}  // namespace

// The three texts plus 3 bytes must stay under 510; otherwise PIVO_TOO_LONG is returned. That
// check runs before the `out` check, which needs at least kAgentPayloadSize wide characters and
// otherwise returns -4.
int PV_IP_Obj::PivoGetProfile(const wchar_t* section, const wchar_t* key, const wchar_t* file, wchar_t* out,
                              int outSize) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string sectionText = ToPayloadText(section);
  const std::string keyText = ToPayloadText(key);
  const std::string fileText = ToPayloadText(file);
  if (sectionText.size() + keyText.size() + fileText.size() + 3 >= 510) return PIVO_TOO_LONG;
  if (out == nullptr || outSize < static_cast<int>(kAgentPayloadSize)) return -4;
  const int result =
      OperationResult(RequestTexts(AGENT_GET_PROFILE, {sectionText, keyText, fileText}), PIVO_NO_REPLY, 1);
  // The value is copied out only on result 0, so `out` is left as it was after any failure.
  if (result == 0) CopyPayloadTextOut(out, outSize, PayloadText(m_packet));
  return result;
}

// The four texts plus 4 bytes may not exceed 508. The request is rebuilt and sent up to
// kSetProfileAttempts times and stops at the first 0. The last attempt's result is returned, so
// six failures report the sixth one.
int PV_IP_Obj::PivoSetProfile(const wchar_t* section, const wchar_t* key, const wchar_t* file,
                              const wchar_t* value) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string sectionText = ToPayloadText(section);
  const std::string keyText = ToPayloadText(key);
  const std::string fileText = ToPayloadText(file);
  const std::string valueText = ToPayloadText(value);
  if (sectionText.size() + keyText.size() + fileText.size() + valueText.size() + 4 > 508) return PIVO_TOO_LONG;
  int result = PIVO_NO_REPLY;
  for (int attempt = 0; attempt < kSetProfileAttempts; ++attempt) {
    result = OperationResult(RequestTexts(AGENT_SET_PROFILE, {sectionText, keyText, fileText, valueText}),
                             PIVO_NO_REPLY);
    if (result == 0) break;
  }
  return result;
}

// Both texts plus 2 bytes must fit in the payload.
int PV_IP_Obj::PivoDeleteSection(const wchar_t* text1, const wchar_t* text2) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string first = ToPayloadText(text1);
  const std::string second = ToPayloadText(text2);
  if (first.size() + second.size() + 2 > kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_DELETE_INI_SECTION, {first, second}), PIVO_NO_REPLY);
}
