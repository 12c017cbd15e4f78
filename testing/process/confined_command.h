#pragma once
// The command line that runs a program as a service's systemd unit runs it,
// as far as its capabilities go: with only the unit's capability bounding
// set and no new privileges (as systemd starts a root service), inside a
// network namespace, so that it may take the real boot ports there.
#include <string>
#include <vector>

namespace tolmira::testing {

std::vector<std::string> confined_command(const std::string& network_namespace, const std::vector<std::string>& argv);

}  // namespace tolmira::testing
