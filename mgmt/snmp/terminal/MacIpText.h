#pragma once
// The text forms of MAC and IPv4 addresses, and the "MAC:IP" lines of the
// repository's list files (PreInit.Txt, Exclusion.Txt).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mgmt/snmp/terminal/MacIpEntry.h"
#include "platform/base/export.h"

extern "C" {

// Reads one "MAC:IP" (or "MAC,IP") line: 12 hexadecimal digits, the
// separator, a dotted IPv4 address other than 0.0.0.0 and 255.255.255.255;
// blanks around either part and a trailing CR LF are allowed. 1 with out's
// mac and ip set (time untouched); 0 otherwise, when out's ip may already
// hold the address. The line is cut up in place: the separator becomes a
// terminator and the blanks, CR and LF after each part are cut off.
TOLMIRA_API int ParseMACIPBuf(char* line, MacIpEntry* out);

}  // extern "C"

// 12 upper-case hexadecimal digits, two per byte in address order.
TOLMIRA_API std::string MacToText(const unsigned char (&mac)[6]);

// The six bytes of a text of exactly 12 hexadecimal digits (either case);
// false, mac untouched, for any other text.
TOLMIRA_API bool TextToMac(std::string_view text, unsigned char (&mac)[6]);

// The dotted form of an address in network byte order.
TOLMIRA_API std::string IpToText(std::uint32_t ipNetworkOrder);

// Each byte as two upper-case hexadecimal digits.
TOLMIRA_API std::string BytesToHex(const unsigned char* bytes, std::size_t count);
