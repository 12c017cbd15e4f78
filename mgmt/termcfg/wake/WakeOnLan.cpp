// Wake-on-LAN of a terminal: the magic packet over UDP to the known
// subnets, the terminal's own address, the limited broadcast address and the
// known address ranges.
#include <arpa/inet.h>

#include <chrono>
#include <string>
#include <thread>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/termcfg/DebuggerOutput.h"
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/wake/RangeWalk.h"
#include "mgmt/termcfg/TextRules.h"
#include "mgmt/termcfg/wake/WakeSocket.h"
#include "mgmt/termcfg/wake/WakeTargets.h"
#include "platform/net/address.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kDefaultWolPort = 2344;
constexpr int kSendsPerTarget = 3;
constexpr auto kPauseAfterSend = 55ms;
constexpr auto kPauseBeforeBroadcast = 1000ms;
constexpr auto kPauseInWalk = 1ms;
constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFF;

// MGT.INI [PORTS] WOLPORT; the default when it is missing or no port.
std::uint16_t WolPort(InitStruct* init) {
  char value[kGetINIValueStrBufferSize] = {};
  ErrorStruct lookup{};  // a missing port is no error: the default applies
  if (GetINIValueStr(value, "PORTS", "WOLPORT", "MGT.INI", init, &lookup) != 1) return kDefaultWolPort;
  const int port = LeadingDecimal(value);
  return port > 0 && port <= 0xFFFF ? static_cast<std::uint16_t>(port) : kDefaultWolPort;
}

int Fail(ErrorStruct* err, const WakeFailure& failure) {
  SetError(err, kErrorTypeWsaErrWol, failure.code, failure.text, failure.text);
  return 0;
}

// Sends the packet `times` times to one address, pausing after each send:
// 0, or the Windows Sockets code of the failed send.
int SendRepeated(const WakeSocket& socket, std::uint32_t address, std::uint16_t port, const MagicPacket& packet,
                 int times) {
  TraceToDebugger("WL: magic packet to " + tolmira::net::ipv4_text(address) + ":" + std::to_string(port));
  for (int i = 0; i < times; ++i) {
    if (const int code = socket.SendTo(address, port, packet); code != 0) return code;
    std::this_thread::sleep_for(kPauseAfterSend);
  }
  return 0;
}

}  // namespace

extern "C" int WakeOnLAN(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr) return 0;
  const std::uint16_t port = WolPort(init);
  const std::vector<std::uint32_t> subnets = SubnetAddresses(init->SubnetList);
  {
    const WakeSocket socket(true);
    if (socket.failure()) return Fail(err, *socket.failure());
    const MagicPacket packet = BuildMagicPacket(unit->mac);

    for (const std::uint32_t subnet : subnets) {
      if (const int code = SendRepeated(socket, subnet, port, packet, kSendsPerTarget); code != 0) {
        return Fail(err, {kWakeSendErrorText, code});
      }
    }
    // A unit whose address is not known yet (0) is reached only over the
    // networks: a send to 0.0.0.0 fails.
    if (unit->ip != 0) {
      if (const int code = SendRepeated(socket, ntohl(unit->ip), port, packet, kSendsPerTarget); code != 0) {
        return Fail(err, {kWakeSendErrorText, code});
      }
    }
    if (!subnets.empty()) {
      std::this_thread::sleep_for(kPauseBeforeBroadcast);
      if (const int code = SendRepeated(socket, kLimitedBroadcast, port, packet, 1); code != 0) {
        return Fail(err, {kWakeSendErrorText, code});
      }
    }
  }
  if (!AddressRanges(init->RangeList).empty()) return WakeOnLANRngWalk(unit, init, err);
  return 1;
}

extern "C" int WakeOnLANRngWalk(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr) return 0;
  const std::uint16_t port = WolPort(init);
  const WakeSocket socket(false);
  if (socket.failure()) return Fail(err, *socket.failure());
  const MagicPacket packet = BuildMagicPacket(unit->mac);

  const std::vector<AddressRange> ranges = AddressRanges(init->RangeList);
  for (const AddressRange& range : ranges) {
    TraceToDebugger("WL: magic packets to " + tolmira::net::ipv4_text(range.begin) + " - " +
                    tolmira::net::ipv4_text(range.end) + ":" + std::to_string(port));
  }
  const int code = WalkRanges(
      ranges, [&](std::uint32_t address) { return socket.SendTo(address, port, packet); }, kPauseInWalk);
  if (code != 0) return Fail(err, {kWakeSendErrorText, code});
  return 1;
}
