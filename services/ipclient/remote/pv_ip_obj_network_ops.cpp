// Remote operations on the terminal's network settings.

#include <fcntl.h>

#include <array>
#include <string>

#include "platform/fs/files/fd_io.h"
#include "platform/fs/paths/path_map.h"
#include "platform/text/text.h"
#include "services/ipclient/remote/operation_result.h"
#include "services/ipclient/remote/payload_args.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace {

// This fixed file on the terminal holds an uploaded settings file only while PivoSetNetwork reads
// it. PivoSendAndMergeNetworkSettings deletes it afterwards.
constexpr const wchar_t* kNetworkFile = L"C:\\NETWORK.INI";

// These labels are in the same order as PivoGetNetwork's six outputs, so label i prefixes
// values[i] in the exported file.
constexpr std::array<const wchar_t*, 6> kSettingLabels = {
    L"DHCP Server: ", L"Subnet Mask: ", L"DNS Server 1: ", L"DNS Server 2: ", L"WINS Server 1: ", L"WINS Server 2: ",
};

// A value from the terminal ends at its first line break, so that it
// cannot add lines of its own to the file.
std::wstring OneLine(const wchar_t* value) {
  std::wstring line(value);
  // When there is no line break, find_first_of gives npos and the min turns it into size, so
  // nothing is erased. For "a\r\nb" only "a" is kept.
  line.erase(std::min(line.find_first_of(L"\r\n"), line.size()));
  return line;
}

}  // namespace

// Each of the six outputs must hold kPivoTextChars wide characters. Payload text i of the reply is
// copied into output i, in the order of the parameters.
int PV_IP_Obj::PivoGetNetwork(const wchar_t* addressText, wchar_t* dhcpServer, wchar_t* subnetMask,
                              wchar_t* dnsServer1, wchar_t* dnsServer2, wchar_t* winsServer1, wchar_t* winsServer2) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string address = ToPayloadText(addressText);
  if (address.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  const int result = OperationResult(RequestTexts(AGENT_GET_NETWORK_SETTINGS, {address}), PIVO_NO_REPLY);
  // Only a missing reply stops here. Every other result, even an error, still fills the outputs
  // and is returned.
  if (result == PIVO_NO_REPLY) return result;
  // The settings are taken even from a reply that reports an error.
  wchar_t* const outs[] = {dhcpServer, subnetMask, dnsServer1, dnsServer2, winsServer1, winsServer2};
  for (std::size_t i = 0; i < std::size(outs); ++i) CopyPayloadTextOut(outs[i], kPivoTextChars, PayloadText(m_packet, i));
  return result;
}

int PV_IP_Obj::PivoSetNetwork(const wchar_t* file) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string fileText = ToPayloadText(file);
  if (fileText.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_SET_NETWORK_SETTINGS, {fileText}), PIVO_NO_REPLY);
}

// The file is sent, the terminal is given kTerminalSettleMs, and then the settings are applied.
// The staging file is deleted even when applying failed, and the set error is reported before the
// delete error.
int PV_IP_Obj::PivoSendAndMergeNetworkSettings(const wchar_t* localFile) {
  const int sent = PivoSendFile(localFile, kNetworkFile, nullptr);
  if (sent != 0) return sent;
  InterruptibleSleep(kTerminalSettleMs);
  const int set = PivoSetNetwork(kNetworkFile);
  const int deleted = PivoDeleteFile(kNetworkFile);
  return set != 0 ? set : deleted;
}

// Unlike PivoGetNetwork, this stops at any nonzero result, so the settings from an error reply are
// never written out. The local file is truncated and written as UTF-16LE, one labelled CRLF line
// per setting.
int PV_IP_Obj::PivoExportAndGetNetworkSettings(const wchar_t* localFile, const wchar_t* addressText) {
  std::array<std::array<wchar_t, kPivoTextChars>, 6> values{};
  const int result = PivoGetNetwork(addressText, values[0].data(), values[1].data(), values[2].data(),
                                    values[3].data(), values[4].data(), values[5].data());
  if (result != 0) return result;

  // A null path is mapped as an empty one. An unmappable path and a failed open both return -2,
  // and a failed write returns -10.
  const auto mapped = tolmira::fs::map_path(localFile == nullptr ? L"" : localFile);
  if (!mapped) return -2;
  const tolmira::fs::UniqueFd file(::open(mapped->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return -2;
  std::wstring lines;
  for (std::size_t i = 0; i < values.size(); ++i) lines += kSettingLabels[i] + OneLine(values[i].data()) + L"\r\n";
  if (tolmira::fs::write_all(file.get(), tolmira::text::to_utf16le_bytes(lines)) != 0) return -10;
  return 0;
}
