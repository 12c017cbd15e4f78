/*
 * Translates errno values into the Windows Sockets codes that callers report for socket failures.
 * Any value the switch does not name comes back unchanged.
 */
#include "platform/net/winsock_errors.h"

#include <cerrno>

#include "platform/base/win_types.h"

namespace tolmira::net {

int winsock_error(int posix_error) {
  switch (posix_error) {
    case EINTR:
      return WSAEINTR;
    case EACCES:
    // EPERM has no code of its own and is reported as an access refusal.
    case EPERM:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    case EMFILE:
    // The per-process and the system-wide descriptor limits share one code.
    case ENFILE:
      return WSAEMFILE;
    case EAGAIN:
      return WSAEWOULDBLOCK;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case EPROTONOSUPPORT:
      return WSAEPROTONOSUPPORT;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return WSAENETDOWN;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ENOBUFS:
    // Running out of memory is reported as lack of buffer space.
    case ENOMEM:
      return WSAENOBUFS;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTDOWN:
      return WSAEHOSTDOWN;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    default:
      return posix_error;
  }
}

}  // namespace tolmira::net
