#pragma once
// Whether a host name in a UNC path names this machine.
#include <string_view>

namespace tolmira::fs {

// True for "localhost", "127.0.0.1", this machine's host name (short or as
// gethostname gives it) and any IPv4 address of an interface that is up;
// names are compared without regard to the case of their ASCII letters, any
// other character as it stands.
bool is_this_host(std::wstring_view host);

}  // namespace tolmira::fs
