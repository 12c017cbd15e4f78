#pragma once
// The simulator's command line:
//
//   termsim --mgt-ini FILE --unit UNIT [--unit UNIT...] [options]
//     --unit ADDR,MAC[,model=M][,name=N][,build=B][,os=O][,ram=MB]
//            [,platform=P][,domain=D][,vendor=N][,platformid=N][,kver=none]
//            [,restart=held]  (a restart leaves the unit off until woken)
//     --snmp-port N        SNMP port of every unit (default 161; 0 = free)
//     --probe-port N       discovery port (default MGT.INI [PORTS]; 0 = free)
//     --wol-port N         Wake-on-LAN port (likewise)
//     --broadcast ADDR     also receive probes and wake-up there
//                          (default 127.255.255.255; "" for none)
//     --trap-port N        UDP port traps are sent to (default 162)
//     --trap-delay-ms N    delay of traps after their cause (at least 1000)
//     --get-community C, --set-community C, --trap-community C
//     --no-control         do not read control commands from standard input
//   termsim --pass-persist NAME ADDRESS
//     the pass_persist back end of a unit's snmpd (agent/pass_socket.h)
#include <optional>
#include <string>
#include <vector>

#include "testing/termsim/simulator.h"

namespace tolmira::termsim {

struct CommandLine {
  SimOptions options;
  bool control = true;
};

// The parsed command line, or an error message.
struct ParsedCommandLine {
  std::optional<CommandLine> commandLine;
  std::string error;
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace tolmira::termsim
