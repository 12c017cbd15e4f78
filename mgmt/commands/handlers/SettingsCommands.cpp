// The commands that set the terminal's identity fields (SC) and its network
// configuration (SN).
#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/MgtSettings.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/termcfg/Nostel.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::copy_bounded;

// SC needs six parameters: name, contact, location and three custom fields.
constexpr std::size_t kIdentityParameters = 6;
// SN's twelve positions are DHCP, address, mask, gateway, speed, DNS switch, domain, two DNS
// servers, WINS switch and two WINS servers.
constexpr std::size_t kNetworkParameters = 12;
constexpr int kMgtInvalidSpeed = 1210;
// Valid speed indexes run from 0 to 4.
constexpr int kHighestSpeedIndex = 4;

template <std::size_t N>
void Fill(char (&field)[N], const CommandParameters& params, std::size_t position) {
  // Called only for positions within the minimum count that PrepareCommand checked, so the
  // parameter is never null.
  copy_bounded(field, std::string_view(Parameter(params, position)));
}

bool IsOn(const CommandParameters& params, std::size_t position) {
  // Only the exact text "1" counts as on; "true" or " 1" count as off.
  return std::string_view(Parameter(params, position)) == "1";
}

}  // namespace

int SCProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command =
      PrepareCommand(macText, cmd, kIdentityParameters, "SCProc: Insufficient parameters", err);
  if (!command) return 0;
  TerminalConfig config{};
  Fill(config.name, command->params, 1);
  Fill(config.contact, command->params, 2);
  Fill(config.location, command->params, 3);
  Fill(config.custom1, command->params, 4);
  Fill(config.custom2, command->params, 5);
  Fill(config.custom3, command->params, 6);
  return SetTerminalConfig(&command->unit, command->init.get(), &config, err);
}

int SNProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command =
      PrepareCommand(macText, cmd, kNetworkParameters, "SNProc: Insufficient parameters", err);
  if (!command) return 0;
  const CommandParameters& params = command->params;
  NetworkConfig config{};
  config.dhcp = IsOn(params, 1) ? 1 : 0;
  // With DHCP on, the address, mask and gateway stay empty from the zeroed record.
  if (config.dhcp == 0) {
    Fill(config.ipAddress, params, 2);
    Fill(config.subnetMask, params, 3);
    Fill(config.gateway, params, 4);
  }
  // The speed is copied as text here and checked as a number below.
  Fill(config.speed, params, 5);
  config.dnsEnable = IsOn(params, 6) ? 1 : 0;
  Fill(config.domain, params, 7);
  Fill(config.dnsPrimary, params, 8);
  Fill(config.dnsSecondary, params, 9);
  config.winsEnable = IsOn(params, 10) ? 1 : 0;
  Fill(config.winsPrimary, params, 11);
  Fill(config.winsSecondary, params, 12);
  // The check comes before SetNetworkConfig, so nothing is sent for a bad index: "5" or "-1" is
  // rejected, while "4" passes.
  const int speed = LeadingNumber(Parameter(params, 5));
  if (speed < 0 || speed > kHighestSpeedIndex) {
    // Unlike CommandFailure, this gives different texts for the record and the log.
    SetError(err, kErrorTypeMgt, kMgtInvalidSpeed, "SNProc: invalid network speed", "SNProc:Invalid speed");
    return 0;
  }
  return SetNetworkConfig(&command->unit, command->init.get(), &config, err);
}
