// Remote operations on the terminal's registry.

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/ipclient/payload_args.h"
#include "services/ipclient/pv_ip_obj.h"

namespace text = tolmira::text;

namespace {

// The value types that the type argument selects. In the direct request any other type leaves out
// cleared.
constexpr int kRegSz = 1;
constexpr int kRegExpandSz = 2;
constexpr int kRegDword = 4;
constexpr int kRegDwordBigEndian = 5;
constexpr int kRegMultiSz = 7;

// Path on the terminal where a version-2 agent exports the key before it is read back as an INI
// file. It is deleted after each read.
constexpr const wchar_t* kExportFile = L"c:\\export.reg";
constexpr int kExportAttempts = 3;
constexpr int kReadAttempts = 3;

// memcpy writes the four bytes whether or not out is aligned for a uint32_t.
void StoreNumber(void* out, std::uint32_t value) { std::memcpy(out, &value, sizeof value); }

// The NUL-separated texts at the start of the payload, up to the first
// empty one, copied into `out` as consecutive wide texts followed by an
// empty one; `out` stays empty when they do not fit.
void CopyMultiString(const AGENT_PACKET& packet, wchar_t* out, int outSize) {
  std::wstring joined;
  for (std::size_t i = 0;; ++i) {
    const std::string item = PayloadText(packet, i);
    if (item.empty()) break;
    joined += text::widen(item);
    joined += L'\0';
  }
  // Room is needed for every text with its NUL plus the closing empty text. For "ab" and "c",
  // joined holds 5 characters, so outSize must be at least 6.
  if (static_cast<int>(joined.size()) + 1 > outSize) return;
  std::wmemcpy(out, joined.data(), joined.size());
  out[joined.size()] = L'\0';
}

// The 32-bit number of a REGEDIT4 "dword:" text.
bool ParseExportedDword(const std::wstring& value, std::uint32_t& number) {
  constexpr std::wstring_view prefix = L"dword:";
  // Exactly eight hex digits must follow the prefix, which is compared without case:
  // "dword:0000001a" gives 26, and any shorter or longer form is rejected.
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
    // Eight hex digits fit in 32 bits, so the accumulation cannot overflow.
    number = number * 16 + static_cast<std::uint32_t>(digit);
  }
  return true;
}

}  // namespace

// Request's result is returned unmapped, so a missing reply stays -1 here.
int PV_IP_Obj::PivoExportReg(const wchar_t* file, const wchar_t* key) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::string fileText = ToPayloadText(file);
  const std::string keyText = ToPayloadText(key);
  if (fileText.size() + keyText.size() > 510) return PIVO_TOO_LONG;
  m_packet.command = AGENT_EXPORT_REGISTRY;
  SetPayloadTexts(m_packet, {fileText, keyText});
  return Request(kTransactSeconds);
}

// outSize counts wide characters even for DWORD types. On every path past the argument checks, the
// whole buffer is zeroed first, so a failed call leaves out empty.
int PV_IP_Obj::PivoGetRegVal(const wchar_t* key, const wchar_t* valueName, int type, void* out, int outSize) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  if (key == nullptr || valueName == nullptr || out == nullptr || outSize <= 0) return -4;
  auto* textOut = static_cast<wchar_t*>(out);
  std::wmemset(textOut, L'\0', static_cast<std::size_t>(outSize));

  // A version-2 agent is answered through an exported .reg file instead of a direct request.
  if (m_protocolVersion == kAgentProtocolVersion2) return GetRegValThroughExport(key, valueName, type, out, outSize);

  const std::string keyText = ToPayloadText(key);
  const std::string nameText = ToPayloadText(valueName);
  m_packet.command = AGENT_GET_REGISTRY_VALUE;
  // The requested type travels in argument. The reply's argument must match it, or the call gives
  // -8.
  m_packet.argument = type;
  m_packet.status = 0;
  // Here SetPayloadTexts itself reports a payload too long, after command and argument have
  // already been written.
  if (!SetPayloadTexts(m_packet, {keyText, nameText})) return PIVO_TOO_LONG;
  // Any failed request, a missing reply included, becomes -5.
  if (Request(kTransactSeconds) != 0) return -5;
  if (m_packet.argument != type) return -8;
  switch (type) {
    case kRegSz:
    case kRegExpandSz:
      CopyPayloadTextOut(textOut, outSize, PayloadText(m_packet));
      break;
    case kRegDword:
    case kRegDwordBigEndian:
      // DWORD values come back in count rather than in the payload; both DWORD types store the
      // number unchanged.
      StoreNumber(out, static_cast<std::uint32_t>(m_packet.count));
      break;
    case kRegMultiSz:
      CopyMultiString(m_packet, textOut, outSize);
      break;
    default:
      // Any other type leaves out cleared, yet the call still returns 0.
      break;
  }
  return 0;
}

// Exports key to kExportFile, reads the value as an INI entry in the section named by key, then
// deletes the file. Every failure gives -5.
int PV_IP_Obj::GetRegValThroughExport(const wchar_t* key, const wchar_t* valueName, int type, void* out,
                                      int outSize) {
  bool exported = false;
  for (int attempt = 0; attempt < kExportAttempts && !exported; ++attempt) {
    // Up to three export attempts; the loop stops at the first one that returns 0.
    exported = PivoExportReg(kExportFile, key) == 0;
  }
  if (!exported) return -5;

  // In the export each value is an INI entry named by the quoted value
  // name; the default value is "@", unquoted.
  std::wstring entry = valueName;
  // A name that already starts with a quote is used as given. Path becomes "Path" while @ stays
  // bare, and an empty name becomes a pair of quotes.
  if (entry != L"@" && (entry.empty() || entry.front() != L'"')) entry = L'"' + entry + L'"';
  wchar_t value[kAgentPayloadSize] = {};
  bool read = false;
  // Up to three reads, into a local buffer of kAgentPayloadSize characters, which is what
  // PivoGetProfile requires.
  for (int attempt = 0; attempt < kReadAttempts && !read; ++attempt) {
    read = PivoGetProfile(key, entry.c_str(), kExportFile, value, static_cast<int>(kAgentPayloadSize)) == 0;
  }
  // The export file is removed whether or not the read succeeded; the delete's own result is
  // ignored.
  PivoDeleteFile(kExportFile);
  if (!read) return -5;

  // Only REG_DWORD is parsed from its "dword:" text. Every other type, REG_DWORD_BIG_ENDIAN
  // included, is copied as exported text within outSize.
  if (type == kRegDword) {
    std::uint32_t number = 0;
    if (!ParseExportedDword(value, number)) return -5;
    StoreNumber(out, number);
  } else {
    tolmira::text::copy_bounded(static_cast<wchar_t*>(out), static_cast<std::size_t>(outSize),
                                std::wstring_view(value));
  }
  return 0;
}
