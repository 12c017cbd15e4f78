// The terminal's network settings: DHCP or a static address, DNS, WINS and
// the network speed.
#include <cstring>
#include <string>

#include "mgmt/termcfg/terminal/NetworkSpeed.h"
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"
#include "mgmt/termcfg/TextRules.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

const char* Flag(std::int32_t on) { return on != 0 ? "1" : "0"; }

// Sets the variable unless the value is blank: 0 only when a set failed.
int SetUnlessBlank(TerminalRequest& request, std::string_view name, std::string_view value) {
  return IsBlank(value) ? 1 : request.Set(name, value);
}

// Copies the answer of a GET into the field when the GET succeeded; the
// GET's result.
template <std::size_t N>
int GetInto(TerminalRequest& request, std::string_view name, char (&field)[N]) {
  const int result = request.Get(name);
  if (result == 1) copy_bounded(field, request.Value());
  return result;
}

// Reads an enable flag: 1 when the terminal answers exactly "1".
std::int32_t GetFlag(TerminalRequest& request, std::string_view name) {
  return request.Get(name) == 1 && request.Value() == "1" ? 1 : 0;
}

}  // namespace

extern "C" int SetNetworkConfig(MacIpEntry* unit, InitStruct* init, NetworkConfig* config, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || config == nullptr) return 0;
  TerminalRequest request(unit, init, err);
  if (request.SetTrapServerFirst("SetNetworkConfig") == 0) return 0;

  if (request.Set("EntOidDHCPEnable", Flag(config->dhcp)) == 0) return 0;
  if (config->dhcp == 0) {
    if (SetUnlessBlank(request, "EntOidIPAddress", field_view(config->ipAddress)) == 0) return 0;
    if (SetUnlessBlank(request, "EntOidSubNetMask", field_view(config->subnetMask)) == 0) return 0;
    // The gateway is set even when blank, which clears it.
    if (request.Set("EntOidGateway", field_view(config->gateway)) == 0) return 0;
  }

  if (IsBlank(field_view(config->dnsPrimary)) && IsBlank(field_view(config->dnsSecondary)) &&
      IsBlank(field_view(config->domain))) {
    config->dnsEnable = 0;
  }
  if (request.Set("EntOidDNSEnable", Flag(config->dnsEnable)) == 0) return 0;
  if (config->dnsEnable != 0) {
    if (SetUnlessBlank(request, "EntOidDefaultDomain", field_view(config->domain)) == 0) return 0;
    if (SetUnlessBlank(request, "EntOidDNSPrimaryServer", field_view(config->dnsPrimary)) == 0) return 0;
    if (SetUnlessBlank(request, "EntOidDNSSecondaryServer", field_view(config->dnsSecondary)) == 0) return 0;
  }

  if (IsBlank(field_view(config->winsPrimary)) && IsBlank(field_view(config->winsSecondary))) config->winsEnable = 0;
  if (request.Set("EntOidWINSEnable", Flag(config->winsEnable)) == 0) return 0;
  if (config->winsEnable != 0) {
    if (SetUnlessBlank(request, "EntOidWINSPrimaryServer", field_view(config->winsPrimary)) == 0) return 0;
    if (SetUnlessBlank(request, "EntOidWINSSecondaryServer", field_view(config->winsSecondary)) == 0) return 0;
  }

  return request.Set("EntOidNetworkSpeed", SpeedValueForIndex(field_view(config->speed)));
}

extern "C" int GetNetworkConfig(MacIpEntry* unit, InitStruct* init, NetworkConfig* config, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || config == nullptr) return 0;
  std::memset(config, 0, sizeof *config);
  TerminalRequest request(unit, init, err);
  // The terminal's traps should reach this server, but the settings are read
  // whether or not it takes the entry.
  request.SetTrapServer();

  // A failed read leaves its field empty and does not end the reading.
  config->dhcp = GetFlag(request, "EntOidDHCPEnable");
  GetInto(request, "EntOidSubNetMask", config->subnetMask);
  GetInto(request, "EntOidGateway", config->gateway);
  config->dnsEnable = GetFlag(request, "EntOidDNSEnable");
  GetInto(request, "EntOidDefaultDomain", config->domain);
  if (config->dnsEnable != 0) {
    GetInto(request, "EntOidDNSPrimaryServer", config->dnsPrimary);
    GetInto(request, "EntOidDNSSecondaryServer", config->dnsSecondary);
  }
  config->winsEnable = GetFlag(request, "EntOidWINSEnable");
  if (config->winsEnable != 0) {
    GetInto(request, "EntOidWINSPrimaryServer", config->winsPrimary);
    GetInto(request, "EntOidWINSSecondaryServer", config->winsSecondary);
  }
  const int result = request.Get("EntOidNetworkSpeed");
  copy_bounded(config->speed, std::string_view(SpeedIndexForValue(result == 1 ? request.Value() : "")));
  return result;
}
