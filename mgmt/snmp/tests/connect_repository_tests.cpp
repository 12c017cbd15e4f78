// The connection to the software repository's share.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mgmt/snmp/config/ShareConnection.h"
#include "testing/snmp/cobbrel_fixture.h"
#include "platform/fs/paths/roots.h"
#include "platform/net/share/share_account.h"
#include "platform/net/share/share_connection.h"
#include "platform/text/bounded_copy.h"

namespace cobbrel_testing {
namespace {

// "Rep0sitory!" hashed with SHA-512 crypt (openssl passwd -6).
constexpr const char* kHash =
    "$6$tolmirasalt$eT8g5BgaVOX5YYnhBk2WV7RgkB/zkhC0PZjg8YMCpoJTU7M9wtEH7u6BNJJiQumlxlaS23uk1d3WhwCHTTbx50";

// Every test starts with a local share named "Repository" whose account file holds user mgtuser
// with the hash above, and with debug logging to debug.log in file mode, so the connection lines
// can be read back.
class ConnectRepository : public CobbrelTest {
 protected:
  ConnectRepository() {
    std::filesystem::create_directories(tolmira::fs::shares_dir() / "Repository");
    WriteFile(tolmira::net::share_account_file(tolmira::fs::shares_dir() / "Repository"),
              std::string("mgtuser:") + kHash + "\n");
    WriteLogSettings({"MGTdebuglog=debug.log"});
    SetMode(0, 1);
  }

  // Sets the fixture's repository path, user and password, each cut to its field by the bounded
  // copy.
  void UseRepository(const char* path, const char* user, const char* password) {
    tolmira::text::copy_bounded(init_.SWREPPATH, path);
    tolmira::text::copy_bounded(init_.SWREPUSR, user);
    tolmira::text::copy_bounded(init_.SWREPPWD, password);
  }

  std::string DebugLogText() const { return ReadFile(TempFolder() / "debug.log"); }

  ErrorStruct err_{};
};

// A drive path is treated as local. The call succeeds, logs a "local resource" line and makes no
// share connection.
TEST_F(ConnectRepository, ALocalFolderNeedsNoConnection) {
  UseRepository("D:\\Repository", "", "");
  EXPECT_EQ(ConnectSWRepository(&init_, &err_), 1);
  EXPECT_NE(DebugLogText().find("ConnectSWRepository: Connected to specified local resource: D:\\Repository\r\n"),
            std::string::npos);
  EXPECT_FALSE(tolmira::net::is_share_connected(L"D:\\Repository"));
}

// The account matches although the given user name differs in case from "mgtuser". A second call
// with the share already connected still returns 1 and leaves the record's code at 0. Only the
// share path is logged, never the password.
TEST_F(ConnectRepository, AShareIsConnectedOnceWithItsAccount) {
  UseRepository("\\\\localhost\\Repository", "MGTUSER", "Rep0sitory!");
  EXPECT_EQ(ConnectSWRepository(&init_, &err_), 1);
  EXPECT_TRUE(tolmira::net::is_share_connected(L"\\\\localhost\\Repository"));
  EXPECT_EQ(ConnectSWRepository(&init_, &err_), 1);
  const std::string log = DebugLogText();
  EXPECT_NE(log.find("ConnectSWRepository: Connected to specified remote resource: \\\\localhost\\Repository\r\n"),
            std::string::npos);
  EXPECT_EQ(log.find("Rep0sitory!"), std::string::npos) << "the password is never logged";
  EXPECT_EQ(err_.code, 0);
}

// A wrong password, a missing share and an unknown server each return 0 with record type 0 and the
// platform's own error code. The message goes to the debug log whole and to the record cut to 131
// characters.
TEST_F(ConnectRepository, FailuresCarryThePlatformsCode) {
  struct Case {
    const char* path;
    const char* password;
    std::int32_t code;
  };
  const Case cases[] = {
      {"\\\\localhost\\Repository", "wrong", 1326},
      {"\\\\localhost\\Missing", "Rep0sitory!", 67},
      {"\\\\fileserver\\Repository", "Rep0sitory!", 53},
  };
  for (const Case& c : cases) {
    UseRepository(c.path, "mgtuser", c.password);
    // The record is cleared for each case so that its code comes only from this call.
    err_ = ErrorStruct{};
    EXPECT_EQ(ConnectSWRepository(&init_, &err_), 0) << c.path;
    EXPECT_EQ(err_.type, 0) << c.path;
    EXPECT_EQ(err_.code, c.code) << c.path;
    // For the first case the message reads "ConnectSWRepository: \\localhost\Repository -
    // ConnectSWRepository: error = 1326" followed by CRLF.
    const std::string message = "ConnectSWRepository: " + std::string(c.path) +
                                " - ConnectSWRepository: error = " + std::to_string(c.code) + "\r\n";
    EXPECT_EQ(err_.text, message.substr(0, 131)) << c.path;
    EXPECT_NE(DebugLogText().find(message), std::string::npos) << c.path;
  }
}

}  // namespace
}  // namespace cobbrel_testing
