// The ICMP echo of terminals.
#include "mgmt/snmp/snmp/Ping.h"

#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "platform/net/icmp/icmp_echo.h"
#include "platform/net/resolve.h"
#include "platform/text/format.h"

namespace {

constexpr std::size_t kPayloadSize = 32;
constexpr std::uint8_t kPayloadByte = 'E';
constexpr std::uint8_t kDefaultTtl = 127;

}  // namespace

std::uint8_t PingTtlFromSetting(std::string_view text) {
  long long number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Only text that is a whole number passes: "300" gives 44 and "-1" gives 255, while "", "12x" or
  // " 5" fall back to 127.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return kDefaultTtl;
  return static_cast<std::uint8_t>(((number % 256) + 256) % 256);
}

std::uint8_t PingTtl() {
  // Read once per process; a concurrent first use waits for the reading.
  static std::once_flag once;
  static std::uint8_t ttl = kDefaultTtl;
  // A later change to the setting is not seen by this process.
  std::call_once(once, [] { ttl = PingTtlFromSetting(ReadINIString("Misc", "PINGTTL", kMgtLogIniName)); });
  return ttl;
}

int EchoReplyCode(const tolmira::net::EchoReply& reply) {
  // A reply counts only when it reports success and brings back exactly the 32 bytes sent, each of
  // them 'E'.
  if (reply.status != tolmira::net::EchoStatus::success || reply.data.size() != kPayloadSize) {
    return kMgtPingWrongReply;
  }
  for (const std::uint8_t byte : reply.data) {
    if (byte != kPayloadByte) return kMgtPingWrongReply;
  }
  return 0;
}

int EchoTerminal(const char* address, std::uint8_t ttl, int timeoutMs, int& lastError) {
  const auto target = tolmira::net::resolve_ipv4(address != nullptr ? address : "");
  if (!target) {
    lastError = kMgtPingNameUnresolved;
    return 0;
  }
  const tolmira::net::IcmpEcho icmp;
  if (!icmp.valid()) {
    lastError = kMgtPingHandleFailed;
    return 0;
  }
  const std::vector<std::uint8_t> payload(kPayloadSize, kPayloadByte);
  // A negative timeout is passed as 0.
  const auto outcome =
      icmp.echo(*target, payload, ttl, tolmira::net::Milliseconds(timeoutMs > 0 ? timeoutMs : 0));
  // No reply is signalled by lastError 0, which MGTPing turns into 4011.
  if (!outcome.reply) {
    lastError = 0;
    return 0;
  }
  lastError = EchoReplyCode(*outcome.reply);
  return lastError == 0 ? 1 : 0;
}

extern "C" int MGTPing(const char* address, int timeoutMs, ErrorStruct* err) {
  int lastError = 0;
  if (EchoTerminal(address, PingTtl(), timeoutMs, lastError) == 1) return 1;
  const int code = lastError != 0 ? lastError : kMgtPingNoReply;
  // The code's message is a format filled with the address, and the same text goes to the record
  // as data and as debug text.
  const std::string text = tolmira::text::format(MgtErrorText(code), address);
  SetError(err, kErrorTypeMgt, code, text.c_str(), text.c_str());
  return 0;
}
