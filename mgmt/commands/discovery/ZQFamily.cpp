// The second terminal family: recognition, private SNMP settings, message,
// reboot and client record.
#include "mgmt/commands/discovery/ZQFamily.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "common/password_scrambler.h"
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/snmp/Ping.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// The system object identifier expected when [SysObjID] ZR5500 is missing.
constexpr std::string_view kDefaultSysObjId = ".1.3.6.1.4.1.32473.1.2.6";
// Ping timeout in milliseconds when [Misc] STDPingTimeout is missing or not a whole decimal
// number.
constexpr int kDefaultIdentificationPingMs = 2000;
constexpr std::size_t kMessageMax = 254;
// The buffers the names are read into, terminator included.
constexpr std::size_t kUserNameBuffer = 16;
constexpr std::size_t kComputerNameBuffer = 256;

// [section] key of MGT.INI in init's repository; none (err then 4000) when
// it is missing.
std::optional<std::string> ReadSetting(const char* section, const char* key, InitStruct* init, ErrorStruct* err) {
  // The default passed is empty. The result depends only on whether GetINIValueStr returns 1.
  std::vector<char> value(kGetINIValueStrBufferSize);
  if (GetINIValueStr(value.data(), section, key, "", init, err) != 1) return std::nullopt;
  return std::string(value.data());
}

std::optional<int> Decimal(std::string_view text) {
  int number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number: empty, "12a" and " 12" give none, and so does a value that
  // overflows int.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// A switch value that keeps something on: it begins with "1" or "On".
bool SwitchedOn(std::string_view value) {
  // The test is a prefix, so "10", "ON" and "Only" all count as on.
  return value.starts_with("1") ||
         (value.size() >= 2 && tolmira::text::iequals(tolmira::text::widen(value.substr(0, 2)), L"On"));
}

// A request of the family for the unit and the variable.
SNMPRequest FamilyRequest(MacIpEntry* unit, std::string_view oidName) {
  // A zero-initialised request whose model is always ZR5500. Its value field is what
  // GetSNMPStrValue fills.
  SNMPRequest req{};
  req.unit = unit;
  copy_bounded(req.model, kZQModel);
  copy_bounded(req.oidName, oidName);
  return req;
}

// The user's name, when it fits the buffer a name is read into.
std::string UserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // Looks up the effective uid. Any lookup failure gives an empty name, which makes the message
  // fall back to ADMIN.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  const std::string name = found->pw_name != nullptr ? found->pw_name : "";
  // A name of 16 characters or more is dropped the same way.
  return name.size() < kUserNameBuffer ? name : std::string();
}

std::string ComputerName() {
  char buffer[kComputerNameBuffer] = {};
  // Passing size - 1 into a zeroed buffer keeps a terminator even if the name is cut.
  if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return buffer;
}

}  // namespace

bool IsBroadcastAddress(std::uint32_t ipNetworkOrder, const InitStruct* init) {
  unsigned char octets[4];
  std::memcpy(octets, &ipNetworkOrder, sizeof octets);
  if (octets[3] == 255) return true;
  if (init == nullptr || init->SubnetList == nullptr) return false;
  const std::string text = IpToText(ipNetworkOrder);
  for (char* const* subnet = init->SubnetList; *subnet != nullptr; ++subnet) {
    // Subnets are compared as exact texts with IpToText's form.
    if (text == *subnet) return true;
  }
  return false;
}

int IsZQFamilyEnabled(InitStruct* init, ErrorStruct* err) {
  const std::optional<std::string> enable = ReadSetting("ZR5500", "Enable", init, err);
  if (!enable) return 0;
  // An Enable value that is present but not on still returns 1, and ZQGC is not read.
  if (!SwitchedOn(*enable)) return 1;
  return ReadSetting("ZR5500", "ZQGC", init, err) ? 1 : 0;
}

int GetZQInitStruct(const InitStruct* init, InitStruct* initCopy, const SNMPRequest* req, SNMPRequest* reqCopy,
                    ErrorStruct* err) {
  InitStruct settings{};
  // Only the first kInitStructWireSize bytes are copied. The lists in the copy stay zero, so
  // IsBroadcastAddress on the copy checks only the last number.
  if (init != nullptr) std::memcpy(&settings, init, kInitStructWireSize);
  const std::optional<std::string> scrambled = ReadSetting("ZR5500", "ZQGC", &settings, err);
  if (!scrambled) return 0;
  // ZQGC is unscrambled as wide text and narrowed back for the community fields.
  const std::optional<std::wstring> community = UnscramblePasswordText(tolmira::text::widen(*scrambled));
  if (!community) {
    constexpr const char* kText = "GetZQInitStruct: [ZR5500] ZQGC is not a scrambled community";
    SetError(err, kErrorTypeMgt, 4000, kText, kText);
    return 0;
  }
  // The copies are written only after ZQGC has been read and unscrambled, so a 0 return leaves
  // both targets untouched.
  if (init != nullptr && initCopy != nullptr) {
    const std::string plain = tolmira::text::narrow(*community);
    copy_bounded(settings.SNMPSETCMNT, std::string_view(plain));
    copy_bounded(settings.SNMPGETCMNT, std::string_view(plain));
    *initCopy = settings;
  }
  if (req != nullptr && reqCopy != nullptr) {
    *reqCopy = *req;
    copy_bounded(reqCopy->model, kZQModel);
  }
  return 1;
}

int IsZQUnit(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  if (unit == nullptr || unit->ip == 0 || IsBroadcastAddress(unit->ip, init)) return 0;
  const std::string address = IpToText(unit->ip);
  const int pingMs =
      Decimal(ReadSetting("Misc", "STDPingTimeout", init, err).value_or("")).value_or(kDefaultIdentificationPingMs);
  // The ping comes before SNMP, so an absent terminal costs one ping timeout instead of an SNMP
  // time-out.
  if (MGTPing(address.c_str(), pingMs, err) != 1) return 0;

  InitStruct family{};
  if (GetZQInitStruct(init, &family, nullptr, nullptr, err) != 1) return 0;
  SNMPRequest req = FamilyRequest(unit, "OidSysObjID");
  const bool answered = GetSNMPStrValue(&req, 0, &family, err) == 1;
  const std::string expected = ReadSetting("SysObjID", "ZR5500", init, err).value_or(std::string(kDefaultSysObjId));
  // Needs both an answer and an exact text match. A terminal that answers with another identifier
  // is refused.
  return answered && field_view(req.value) == expected ? 1 : 0;
}

std::string ZQMessageText(std::string_view text, std::string_view user, std::string_view computer) {
  // Both names are needed. With text "Hi", user "op" and computer "host1" the message is "From
  // op@host1 >>> Hi"; if either name is empty it is "From ADMIN >>> Hi".
  std::string message = !user.empty() && !computer.empty()
                            ? "From " + std::string(user) + "@" + std::string(computer) + " >>> " + std::string(text)
                            : "From ADMIN >>> " + std::string(text);
  // The cut counts bytes, not characters.
  if (message.size() > kMessageMax) message.resize(kMessageMax);
  return message;
}

int SendZQMessage(MacIpEntry* unit, InitStruct* init, const char* text, ErrorStruct* err) {
  // Null or empty text is rejected before any settings are read or any packet is sent.
  if (text == nullptr || *text == '\0') {
    SetError(err, kErrorTypeMgt, 2001, "LU: empty text message", "LU: empty text message");
    return 0;
  }
  const std::string message = ZQMessageText(text, UserName(), ComputerName());
  InitStruct family{};
  if (GetZQInitStruct(init, &family, nullptr, nullptr, err) != 1) return 0;
  SNMPRequest req = FamilyRequest(unit, "EntOidZQMessage");
  return SetSNMPValue(&req, message.c_str(), &family, err);
}

int RebootZQUnit(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  InitStruct family{};
  if (GetZQInitStruct(init, &family, nullptr, nullptr, err) != 1) return 0;
  SNMPRequest req = FamilyRequest(unit, "EntOidZQReboot");
  // The terminal may restart before it answers.
  SetSNMPValue(&req, "0", &family, err);
  // The watch's result is what the call returns.
  return WaitZQReboot(unit, init, err);
}

int WatchZQReboot(const ZQRebootWatch& watch, int pingWaitMs, int failSeconds) {
  // A pause of nothing would let a terminal that keeps answering hold the
  // watch for ever.
  const int pause = pingWaitMs > 0 ? pingWaitMs : 1;
  long long elapsedMs = 0;
  while (watch.ping()) {
    watch.pause(pause);
    elapsedMs += pause;
    // Seconds are whole. With pauses of 500 ms and failSeconds 2, the wait for the terminal to go
    // down fails after six pauses (3000 ms), not at 2500.
    if (elapsedMs / 1000 > failSeconds) return 0;
  }
  elapsedMs = 0;
  // The second phase counts from 0, and the do-while pings at least once. With the same numbers it
  // pings at 0, 500 and so on up to 2500 ms: six tries.
  do {
    if (watch.ping()) return 1;
    watch.pause(pause);
    elapsedMs += pause;
  } while (elapsedMs / 1000 <= failSeconds);
  return 0;
}

int WaitZQReboot(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  const std::optional<std::string> enabled = ReadSetting("ZR5500", "RBEnable", init, err);
  // A missing RBEnable runs the watch. Only a present value that is not on skips it and reports 1.
  if (enabled && !SwitchedOn(*enabled)) return 1;
  const std::optional<int> pingTimeout = Decimal(ReadSetting("ZR5500", "PingTO", init, err).value_or(""));
  const std::optional<int> pingWait = Decimal(ReadSetting("ZR5500", "PingWait", init, err).value_or(""));
  const std::optional<int> fail = Decimal(ReadSetting("ZR5500", "RBFail", init, err).value_or(""));
  // Any of the three settings that is missing or not a whole number gives 0 without a ping.
  if (!pingTimeout || !pingWait || !fail || unit == nullptr) return 0;

  const std::string address = IpToText(unit->ip);
  const ZQRebootWatch watch{
      [&] {
        ErrorStruct ignored{};
        return MGTPing(address.c_str(), *pingTimeout, &ignored) == 1;
      },
      [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }};
  return WatchZQReboot(watch, *pingWait, *fail);
}

int GetZQClientInfo(MacIpEntry* unit, InitStruct* init, tag_CLIENTINFOA* client, ErrorStruct* err) {
  // A null unit or record gives 5, the same result as a partly filled record.
  if (unit == nullptr || client == nullptr) return 5;
  // MGMTTYPE is set before the settings are read, so even a 5 caused by a missing ZQGC leaves it
  // filled.
  copy_bounded(client->MGMTTYPE, "MGT");
  InitStruct family{};
  if (GetZQInitStruct(init, &family, nullptr, nullptr, err) != 1) return 5;
  // A failed read marks the result 5 but the next read still runs. CLNAME and PLATFORM are filled
  // whenever the settings could be read.
  int status = 1;
  SNMPRequest req = FamilyRequest(unit, "OidSysDesc");
  if (GetSNMPStrValue(&req, 0, &family, err) == 1) {
    copy_bounded(client->IMAGE, field_view(req.value));
  } else {
    status = 5;
  }
  req = FamilyRequest(unit, "EntOidZQSerialNumber");
  if (GetSNMPStrValue(&req, 0, &family, err) == 1) {
    copy_bounded(client->SERIALNUM, field_view(req.value));
  } else {
    status = 5;
  }
  copy_bounded(client->CLNAME, std::string_view("ZR" + MacToText(unit->mac)));
  copy_bounded(client->PLATFORM, "RMV");
  return status;
}

int IsZQInList(char* const* list, ErrorStruct*) {
  // A null list gives 0. err is never touched.
  for (char* const* entry = list; entry != nullptr && *entry != nullptr; ++entry) {
    // Whole entries are compared without regard to case: "zq" matches, "ZQ1" does not.
    if (tolmira::text::iequals(tolmira::text::widen(*entry), L"ZQ")) return 1;
  }
  return 0;
}
