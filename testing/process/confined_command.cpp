/*
 * Builds an ip netns exec command that runs setpriv, which limits the capability bounding set to
 * the unit's capabilities and sets no_new_privs before executing argv.
 */
#include "testing/process/confined_command.h"

#include <cctype>

#include "platform/service/systemd_unit.h"

namespace tolmira::testing {
namespace {

// "-all,+net_bind_service,...": setpriv's words for the unit's set.
std::string bounding_set() {
  std::string set = "-all";
  for (std::string_view capability : service::systemd::kServiceCapabilities) {
    set += ",+";
    // CAP_NET_BIND_SERVICE becomes net_bind_service; a name without '_' makes find return npos,
    // and npos + 1 wraps to 0, keeping the whole name.
    for (char c : capability.substr(capability.find('_') + 1)) {
      set += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return set;
}

}  // namespace

std::vector<std::string> confined_command(const std::string& network_namespace, const std::vector<std::string>& argv) {
  std::vector<std::string> command = {"/usr/sbin/ip", "netns", "exec", network_namespace, "/usr/bin/setpriv",
                                      "--bounding-set=" + bounding_set(), "--no-new-privs"};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

}  // namespace tolmira::testing
