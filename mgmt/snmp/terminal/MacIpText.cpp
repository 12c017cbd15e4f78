// MAC and IPv4 address texts.
#include "mgmt/snmp/terminal/MacIpText.h"

#include <cstring>

#include "platform/net/address.h"

namespace {

// The digits are upper-case, so BytesToHex and MacToText write "A5", never "a5".
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kMacDigits = 12;

// -1 marks a character that is not a hexadecimal digit in either case.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only space and tab count as blanks; TrimPart cuts CR and LF separately.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One part of a list line, in place: the blanks, CR and LF at its end are cut
// off (a terminator written after the rest), and its leading blanks skipped.
std::string_view TrimPart(char* begin, char* end) {
  while (end > begin && (IsBlank(end[-1]) || end[-1] == '\r' || end[-1] == '\n')) *--end = '\0';
  while (begin < end && IsBlank(*begin)) ++begin;
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string MacToText(const unsigned char (&mac)[6]) { return BytesToHex(mac, sizeof mac); }

// The digits are decoded into a local array and copied to mac only after all twelve pass. For
// example, "0A1b2C3d4E5f" gives 0A 1B 2C 3D 4E 5F.
bool TextToMac(std::string_view text, unsigned char (&mac)[6]) {
  if (text.size() != kMacDigits) return false;
  unsigned char bytes[6];
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  std::memcpy(mac, bytes, sizeof bytes);
  return true;
}

std::string IpToText(std::uint32_t ipNetworkOrder) {
  // The stored value is turned from network to host order before it is formatted.
  return tolmira::net::ipv4_text(tolmira::net::to_host_order(ipNetworkOrder));
}

std::string BytesToHex(const unsigned char* bytes, std::size_t count) {
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // The high nibble comes first: 0xA5 gives 'A' and then '5'.
    text += kHexDigits[bytes[i] >> 4];
    text += kHexDigits[bytes[i] & 0x0F];
  }
  return text;
}

extern "C" int ParseMACIPBuf(char* line, MacIpEntry* out) {
  if (line == nullptr || out == nullptr) return 0;
  // The first ':' is taken before any ',', so a MAC written with colons splits at its first colon
  // and then fails the 12-digit check.
  char* separator = std::strchr(line, ':');
  if (separator == nullptr) separator = std::strchr(line, ',');
  if (separator == nullptr) return 0;
  *separator = '\0';

  const std::string_view ip_text = TrimPart(separator + 1, separator + 1 + std::strlen(separator + 1));
  const auto ip = tolmira::net::parse_ipv4(ip_text);
  // 0 and all-ones read the same in either byte order, so checking the host-order value is enough.
  if (!ip || *ip == 0 || *ip == 0xFFFFFFFF) return 0;
  // out->ip is written before the MAC is checked, so a line with a bad MAC still leaves the
  // address in out.
  out->ip = tolmira::net::to_network_order(*ip);

  const std::string_view mac_text = TrimPart(line, separator);
  return TextToMac(mac_text, out->mac) ? 1 : 0;
}
