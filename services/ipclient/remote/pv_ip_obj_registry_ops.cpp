// Remote operations on the terminal's registry.

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/ipclient/brantock_helpers.h"
#include "services/ipclient/remote/operation_result.h"
#include "services/ipclient/remote/payload_args.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/remote/temporary_files.h"

namespace reg = tolmira::registry;
namespace text = tolmira::text;

namespace {

// This terminal path is shared by PivoExportAndGetReg, PivoExportAndGetUserReg and
// GetRegValThroughExport, and each of them deletes it after reading.
constexpr const wchar_t* kExportFile = L"c:\\export.reg";
// Send-and-merge uploads to this fixed path on the terminal.
constexpr const wchar_t* kMergeFile = L"c:\\merge.reg";
constexpr int kExportAttempts = 3;
constexpr int kReadAttempts = 3;
constexpr int kTemporaryFileAttempts = 5;

// The REGEDIT4 text is line-based, so callers refuse any key, name or data for which this is true.
bool HasLineBreak(std::wstring_view text) { return text.find_first_of(L"\r\n") != std::wstring_view::npos; }

// A REGEDIT4 file that sets one text value. Backslashes of the data are
// doubled and its double quotes escaped; data that does not fit 512
// characters that way is written as an empty value.
std::string Regedit4File(const wchar_t* key, const wchar_t* valueName, const wchar_t* data) {
  // If DoubleBackslashes fails, the data is emptied and an empty value is written instead.
  wchar_t doubled[kAgentPayloadSize] = {};
  if (DoubleBackslashes(data, doubled, kAgentPayloadSize) != 0) doubled[0] = L'\0';
  std::wstring escaped;
  // For example, data a"b\c becomes a"b\\c after doubling and a\"b\\c after this loop.
  for (const wchar_t* c = doubled; *c != L'\0'; ++c) {
    if (*c == L'"') escaped += L'\\';
    escaped += *c;
  }
  // The file has the REGEDIT4 header, blank lines, the [key] line and one "name"="value" line, all
  // with CRLF, narrowed to bytes.
  return text::narrow(std::wstring(L"REGEDIT4\r\n\r\n\r\n[") + key + L"]\r\n\"" + valueName + L"\"=\"" + escaped +
                      L"\"\r\n");
}

// The REG_MULTI_SZ payload: each string with its NUL, then an empty one.
std::optional<std::string> MultiStringPayload(const wchar_t* data) {
  // The items of the wide list are NUL-separated and end at an empty item. L"ab\0c\0\0" gives the
  // bytes "ab\0c\0\0", 6 in all. The size is checked after each item and again after the closing
  // NUL, and exceeding kAgentPayloadSize gives nullopt.
  std::string bytes;
  for (const wchar_t* item = data; *item != L'\0'; item += std::wcslen(item) + 1) {
    bytes += text::narrow(item);
    bytes += '\0';
    if (bytes.size() > kAgentPayloadSize) return std::nullopt;
  }
  bytes += '\0';
  if (bytes.size() > kAgentPayloadSize) return std::nullopt;
  return bytes;
}

// memcpy writes the 4 bytes in host order whatever the alignment of `out`.
void StoreNumber(void* out, std::uint32_t value) { std::memcpy(out, &value, sizeof value); }

// The NUL-separated texts at the start of the payload, up to the first
// empty one, copied into `out` as consecutive wide texts followed by an
// empty one; `out` stays empty when they do not fit.
void CopyMultiString(const AGENT_PACKET& packet, wchar_t* out, int outSize) {
  // For texts "a" and "bc", joined is "a\0bc\0" (5 characters) and needs outSize of at least 6. If
  // it is smaller, `out` is not written; PivoGetRegVal has already zeroed it, so it reads as
  // empty.
  std::wstring joined;
  for (std::size_t i = 0;; ++i) {
    const std::string item = PayloadText(packet, i);
    if (item.empty()) break;
    joined += text::widen(item);
    joined += L'\0';
  }
  if (static_cast<int>(joined.size()) + 1 > outSize) return;
  std::wmemcpy(out, joined.data(), joined.size());
  out[joined.size()] = L'\0';
}

// A text value of a REGEDIT4 export as it is stored: the export escapes
// each backslash and double quote with a backslash.
std::wstring UnescapeExportedText(std::wstring_view exported) {
  // A backslash is dropped and the character after it is kept, so C:\\d\"x\" becomes C:\d"x". A
  // lone backslash at the end is kept.
  std::wstring value;
  for (std::size_t i = 0; i < exported.size(); ++i) {
    if (exported[i] == L'\\' && i + 1 < exported.size()) ++i;
    value += exported[i];
  }
  return value;
}

// The 32-bit number of a REGEDIT4 "dword:" text.
bool ParseExportedDword(const std::wstring& value, std::uint32_t& number) {
  constexpr std::wstring_view prefix = L"dword:";
  // Exactly 8 hex digits must follow a case-insensitive "dword:"; shorter forms are rejected.
  // "dword:0000001f" gives 31.
  if (value.size() != prefix.size() + 8 || !text::iequals(value.substr(0, prefix.size()), prefix)) {
    return false;
  }
  number = 0;
  for (wchar_t c : value.substr(prefix.size())) {
    const int digit = (c >= L'0' && c <= L'9')   ? c - L'0'
                      : (c >= L'a' && c <= L'f') ? c - L'a' + 10
                      : (c >= L'A' && c <= L'F') ? c - L'A' + 10
                                                 : -1;
    if (digit < 0) return false;
    number = number * 16 + static_cast<std::uint32_t>(digit);
  }
  return true;
}

}  // namespace

int PV_IP_Obj::PivoExportReg(const wchar_t* file, const wchar_t* key) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string fileText = ToPayloadText(file);
  const std::string keyText = ToPayloadText(key);
  if (fileText.size() + keyText.size() > 510) return PIVO_TOO_LONG;
  // The result of RequestTexts is returned as is, without going through OperationResult like the
  // other requests. The two texts together may be up to 510 bytes.
  return RequestTexts(AGENT_EXPORT_REGISTRY, {fileText, keyText});
}

int PV_IP_Obj::PivoExportUserReg(const wchar_t* file, const wchar_t* key, const wchar_t* user) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string fileText = ToPayloadText(file);
  const std::string keyText = ToPayloadText(key);
  const std::string userText = ToPayloadText(user);
  // Here the three texts must total under 510 bytes.
  if (fileText.size() + keyText.size() + userText.size() >= 510) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_EXPORT_USER_REGISTRY, {fileText, keyText, userText}), PIVO_NO_REPLY);
}

// Only a flag of exactly 1 sends 1; any other value sends 0.
int PV_IP_Obj::PivoMergeReg(const wchar_t* file, int flag) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string fileText = ToPayloadText(file);
  if (fileText.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  m_packet.argument = flag == 1 ? 1 : 0;
  return OperationResult(RequestTexts(AGENT_MERGE_REGISTRY_FILE, {fileText}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoMergeUserReg(const wchar_t* file, const wchar_t* user, int flag) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string fileText = ToPayloadText(file);
  const std::string userText = ToPayloadText(user);
  // Both texts plus 2 bytes must fit in the payload; the flag is mapped as in PivoMergeReg.
  if (fileText.size() + userText.size() + 2 > kAgentPayloadSize) return PIVO_TOO_LONG;
  m_packet.argument = flag == 1 ? 1 : 0;
  return OperationResult(RequestTexts(AGENT_MERGE_USER_REGISTRY_FILE, {fileText, userText}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoDeleteRegKey(const wchar_t* key) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string keyText = ToPayloadText(key);
  if (keyText.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_DELETE_REGISTRY_KEY, {keyText}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoDeleteRegVal(const wchar_t* valuePath) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string pathText = ToPayloadText(valuePath);
  if (pathText.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_DELETE_REGISTRY_VALUE, {pathText}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoDeleteRegBranch(const wchar_t* key) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string keyText = ToPayloadText(key);
  if (keyText.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_DELETE_REGISTRY_BRANCH, {keyText}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoDeleteUserBranch(const wchar_t* key, const wchar_t* user) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string keyText = ToPayloadText(key);
  const std::string userText = ToPayloadText(user);
  if (keyText.size() + userText.size() + 2 > kAgentPayloadSize) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_DELETE_USER_BRANCH, {keyText, userText}), PIVO_NO_REPLY);
}

int PV_IP_Obj::PivoDeleteUserVal(const wchar_t* valuePath, const wchar_t* user) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string pathText = ToPayloadText(valuePath);
  const std::string userText = ToPayloadText(user);
  // Unlike PivoDeleteUserBranch, this counts no separator bytes and allows a total of up to 510.
  if (pathText.size() + userText.size() > 510) return PIVO_TOO_LONG;
  return OperationResult(RequestTexts(AGENT_DELETE_USER_VALUE, {pathText, userText}), PIVO_NO_REPLY);
}

// This returns 1 when the upload fails, 2 when the merge fails, and 0 otherwise. The terminal gets
// kTerminalSettleMs between the upload and the merge.
int PV_IP_Obj::PivoSendAndMergeReg(const wchar_t* localFile, int flag) {
  if (PivoSendFile(localFile, kMergeFile, nullptr) != 0) return 1;
  InterruptibleSleep(kTerminalSettleMs);
  return PivoMergeReg(kMergeFile, flag) == 0 ? 0 : 2;
}

int PV_IP_Obj::PivoSendAndMergeUserReg(const wchar_t* localFile, const wchar_t* user, int flag) {
  // A failed upload returns -1; otherwise PivoMergeUserReg's own code is passed through.
  if (PivoSendFile(localFile, kMergeFile, nullptr) != 0) return -1;
  InterruptibleSleep(kTerminalSettleMs);
  return PivoMergeUserReg(kMergeFile, user, flag);
}

// An export error is returned unchanged. After the export, the file is fetched and then deleted on
// the terminal whether the fetch worked or not, and a failed fetch returns 3.
int PV_IP_Obj::PivoExportAndGetReg(const wchar_t* key, const wchar_t* localDestination) {
  const int exported = PivoExportReg(kExportFile, key);
  if (exported != 0) return exported;
  InterruptibleSleep(kTerminalSettleMs);
  const int fetched = PivoGetFile(kExportFile, localDestination);
  PivoDeleteFile(kExportFile);
  return fetched == 0 ? 0 : 3;
}

int PV_IP_Obj::PivoExportAndGetUserReg(const wchar_t* key, const wchar_t* localDestination, const wchar_t* user) {
  const int exported = PivoExportUserReg(kExportFile, key, user);
  if (exported != 0) return exported;
  InterruptibleSleep(kTerminalSettleMs);
  const int fetched = PivoGetFile(kExportFile, localDestination);
  PivoDeleteFile(kExportFile);
  // This user variant reports a failed fetch as 7, not 3.
  return fetched == 0 ? 0 : 7;
}

// This returns -7 when not connected and -6 for a non-Windows terminal. Protocol 2 supports only
// the text types (else -8) and goes through a merge file. Otherwise the payload is key\0name\0
// followed by the data, with the type in argument.
int PV_IP_Obj::PivoSetRegVal(const wchar_t* key, const wchar_t* valueName, int type, const void* data) {
  if (!m_connected) return -7;
  if (!IsWindowsOsKind(m_osKind)) return -6;
  if (m_protocolVersion == kAgentProtocolVersion2) {
    if (type != reg::REG_SZ && type != reg::REG_EXPAND_SZ) return -8;
    return SetRegValThroughMerge(key, valueName, static_cast<const wchar_t*>(data));
  }
  // This check applies only on the protocol 3 path; a null or empty key or name, or null data,
  // returns -1.
  if (key == nullptr || *key == L'\0' || valueName == nullptr || *valueName == L'\0' || data == nullptr) return -1;

  std::string head = ToPayloadText(key);
  head += '\0';
  head += ToPayloadText(valueName);
  head += '\0';
  std::string tail;
  switch (type) {
    case reg::REG_SZ:
    case reg::REG_EXPAND_SZ:
      tail = ToPayloadText(static_cast<const wchar_t*>(data));
      tail += '\0';
      break;
    case reg::REG_DWORD:
    case reg::REG_DWORD_BIG_ENDIAN: {
      std::uint32_t number = 0;
      // The number is carried in the packet's count, not the payload; memcpy reads 4 bytes from
      // `data` whatever its alignment.
      std::memcpy(&number, data, sizeof number);
      m_packet.count = static_cast<std::int32_t>(number);
      break;
    }
    case reg::REG_MULTI_SZ: {
      const auto list = MultiStringPayload(static_cast<const wchar_t*>(data));
      if (!list) return PIVO_TOO_LONG;
      tail = *list;
      break;
    }
    default:
      // An unsupported type returns -2 before anything is sent.
      return -2;
  }
  const std::string payload = head + tail;
  if (payload.size() > kAgentPayloadSize) return PIVO_TOO_LONG;
  // The packet is built by hand rather than through RequestTexts because the data may hold NULs of
  // its own.
  m_packet.command = AGENT_SET_REGISTRY_VALUE;
  m_packet.argument = type;
  m_packet.status = 0;
  // Zero-filling first leaves every byte after the copied payload as 0, which ends the last text.
  m_packet.payload.fill(0);
  std::copy(payload.begin(), payload.end(), m_packet.payload.begin());
  return OperationResult(Request(kTransactSeconds), -4);
}

int PV_IP_Obj::SetRegValThroughMerge(const wchar_t* key, const wchar_t* valueName, const wchar_t* data) {
  // Line breaks would end the REGEDIT4 line early and write other values.
  if (key == nullptr || valueName == nullptr || data == nullptr || HasLineBreak(key) || HasLineBreak(valueName) ||
      HasLineBreak(data)) {
    // This returns -1.
    return -1;
  }
  std::optional<std::wstring> file;
  // Up to kTemporaryFileAttempts tries are made to create the local temporary file; if all fail,
  // -5 is returned.
  for (int attempt = 0; attempt < kTemporaryFileAttempts && !file; ++attempt) file = CreateTemporaryFile(L"reg");
  if (!file) return -5;
  int result = -5;
  // A failed write keeps -5 and a failed send-and-merge gives -4. The local file is deleted in
  // both cases.
  if (tolmira::fs::replace_file(*file, Regedit4File(key, valueName, data)) == ERROR_SUCCESS) {
    result = PivoSendAndMergeReg(file->c_str(), 0) == 0 ? 0 : -4;
  }
  tolmira::fs::delete_file(*file);
  return result;
}

// outSize counts wide characters, and all of them are cleared first whatever the type; the DWORD
// case relies on that clearing too. A null argument or an outSize of 0 or less returns -4.
int PV_IP_Obj::PivoGetRegVal(const wchar_t* key, const wchar_t* valueName, int type, void* out, int outSize) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  if (key == nullptr || valueName == nullptr || out == nullptr || outSize <= 0) return -4;
  auto* textOut = static_cast<wchar_t*>(out);
  std::wmemset(textOut, L'\0', static_cast<std::size_t>(outSize));

  // Protocol 2 agents have no value request, so the value is read back from an export.
  if (m_protocolVersion == kAgentProtocolVersion2) return GetRegValThroughExport(key, valueName, type, out, outSize);

  const std::string keyText = ToPayloadText(key);
  const std::string nameText = ToPayloadText(valueName);
  m_packet.command = AGENT_GET_REGISTRY_VALUE;
  m_packet.argument = type;
  m_packet.status = 0;
  if (!SetPayloadTexts(m_packet, {keyText, nameText})) return PIVO_TOO_LONG;
  // A failed request returns -5, and a reply naming a type other than the one requested returns
  // -8.
  if (Request(kTransactSeconds) != 0) return -5;
  if (m_packet.argument != type) return -8;
  switch (type) {
    case reg::REG_SZ:
    case reg::REG_EXPAND_SZ:
      CopyPayloadTextOut(textOut, outSize, PayloadText(m_packet));
      break;
    case reg::REG_DWORD:
    case reg::REG_DWORD_BIG_ENDIAN:
      StoreNumber(out, static_cast<std::uint32_t>(m_packet.count));
      break;
    case reg::REG_MULTI_SZ:
      CopyMultiString(m_packet, textOut, outSize);
      break;
    // An unlisted type returns 0 with `out` still all zeros.
    default:
      break;
  }
  return 0;
}

// The key is exported up to kExportAttempts times. The value is then read with PivoGetProfile,
// using the key as the section, up to kReadAttempts times. The export file is deleted whether the
// read worked or not, and every failure returns -5.
int PV_IP_Obj::GetRegValThroughExport(const wchar_t* key, const wchar_t* valueName, int type, void* out,
                                      int outSize) {
  bool exported = false;
  for (int attempt = 0; attempt < kExportAttempts && !exported; ++attempt) {
    exported = PivoExportReg(kExportFile, key) == 0;
  }
  if (!exported) return -5;

  // In the export each value is an INI entry named by the quoted value
  // name; the default value is "@", unquoted.
  std::wstring entry = valueName;
  // For example, Path becomes "Path", an empty name becomes "", and "@" or an already quoted name
  // is kept as it is.
  if (entry != L"@" && (entry.empty() || entry.front() != L'"')) entry = L'"' + entry + L'"';
  wchar_t value[kAgentPayloadSize] = {};
  bool read = false;
  for (int attempt = 0; attempt < kReadAttempts && !read; ++attempt) {
    read = PivoGetProfile(key, entry.c_str(), kExportFile, value, static_cast<int>(kAgentPayloadSize)) == 0;
  }
  PivoDeleteFile(kExportFile);
  if (!read) return -5;

  // Only REG_DWORD is parsed as a number. Every other type, REG_DWORD_BIG_ENDIAN included, is
  // copied as unescaped text and cut to outSize.
  if (type == reg::REG_DWORD) {
    std::uint32_t number = 0;
    if (!ParseExportedDword(value, number)) return -5;
    StoreNumber(out, number);
  } else {
    tolmira::text::copy_bounded(static_cast<wchar_t*>(out), static_cast<std::size_t>(outSize),
                                std::wstring_view(UnescapeExportedText(value)));
  }
  return 0;
}
