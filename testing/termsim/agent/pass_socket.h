#pragma once
// The way between snmpd's pass_persist back ends and the simulator: a Unix
// stream socket in the abstract namespace (no file; visible within the
// network namespace), on which each back end first names its unit's address
// in a line, then relays snmpd's lines both ways. The back end is the
// simulator's own program, run by snmpd as "termsim --pass-persist NAME
// ADDRESS".
#include <string>

namespace tolmira::termsim {

// A listening socket of that name (non-blocking); -1 when it cannot be made.
int listen_pass_socket(const std::string& name);

// The back end: relays between standard input and output and the socket
// until either side ends. Its exit status.
int run_pass_back_end(const std::string& name, const std::string& address);

}  // namespace tolmira::termsim
