#pragma once
// The Windows Sockets codes that callers report for socket failures, from
// the system's error numbers.

namespace tolmira::net {

// The Windows Sockets code of an errno value; the errno value itself where
// Windows Sockets has no counterpart.
int winsock_error(int posix_error);

}  // namespace tolmira::net
