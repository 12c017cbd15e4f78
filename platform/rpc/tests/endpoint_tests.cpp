/*
 * Checks how a pipe endpoint maps to a socket path and which protocol, address and endpoint a
 * binding accepts, each against expected results.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/rpc/endpoint.h"
#include "testing/temp_root.h"

namespace tolmira::rpc {
namespace {

TEST(Endpoint, APipeNameIsASocketUnderTheRoot) {
  testing::TempRoot root;
  EXPECT_EQ(pipe_socket_path("\\pipe\\Hovlet"), root.path() / "run" / "pipe" / "Hovlet");
  EXPECT_EQ(pipe_socket_path("\\PIPE\\Hovlet"), root.path() / "run" / "pipe" / "Hovlet");
  // Refused: no name, no leading backslash, a separator inside the name, the names . and .., a
  // host prefix, and forward slashes.
  for (std::string_view bad : {"", "\\pipe\\", "pipe\\Hovlet", "\\pipe\\a/b", "\\pipe\\a\\b", "\\pipe\\..", "\\pipe\\.",
                               "\\\\host\\pipe\\x", "/pipe/Hovlet"}) {
    EXPECT_EQ(pipe_socket_path(bad), std::nullopt) << bad;
  }
  // The explicit length 10 keeps the NUL inside the string, so the name is refused instead of
  // being cut short.
  EXPECT_EQ(pipe_socket_path(std::string("\\pipe\\a\0b", 10)), std::nullopt);
  EXPECT_EQ(pipe_socket_path("\\pipe\\" + std::string(200, 'x')), std::nullopt);
}

TEST(Endpoint, BindingPartsAreChecked) {
  testing::TempRoot root;
  char host[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminating zero even if the name is
  // truncated.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  struct Case {
    std::string protocol, address, endpoint;
    RPC_STATUS status;
  };
  const Case cases[] = {
      {"ncacn_np", "", "\\pipe\\Hovlet", RPC_S_OK},
      {"ncacn_np", ".", "\\pipe\\Hovlet", RPC_S_OK},
      {"ncacn_np", "LocalHost", "\\pipe\\Hovlet", RPC_S_OK},
      {"ncacn_np", host, "\\pipe\\Hovlet", RPC_S_OK},
      {"ncacn_ip_tcp", "", "\\pipe\\Hovlet", RPC_S_PROTSEQ_NOT_SUPPORTED},
      {"ncacn_np", "another-machine.invalid", "\\pipe\\Hovlet", RPC_S_INVALID_NET_ADDR},
      {"ncacn_np", "", "Hovlet", RPC_S_INVALID_ENDPOINT_FORMAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_binding_parts(c.protocol, c.address, c.endpoint), c.status) << c.protocol << " " << c.address;
  }
}

}  // namespace
}  // namespace tolmira::rpc
