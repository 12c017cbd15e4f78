/*
 * Checks winsock_error on a few socket errno values, and on one with no Windows Sockets
 * counterpart, which must come back unchanged.
 */
#include "platform/net/winsock_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tolmira::net {
namespace {

TEST(WinsockErrors, SocketErrorsAsWindowsSocketsCodes) {
  EXPECT_EQ(winsock_error(EADDRNOTAVAIL), 10049);
  EXPECT_EQ(winsock_error(EACCES), 10013);
  EXPECT_EQ(winsock_error(ENETUNREACH), 10051);
  EXPECT_EQ(winsock_error(EHOSTUNREACH), 10065);
  EXPECT_EQ(winsock_error(EMFILE), 10024);
  EXPECT_EQ(winsock_error(EADDRINUSE), 10048);
  EXPECT_EQ(winsock_error(EIO), EIO) << "no counterpart: the system's own code";
}

}  // namespace
}  // namespace tolmira::net
