/*
 * Checks connecting to shares named by backslash or slash paths, against a fixture with a share
 * Rep holding images, a share Guarded with an account file, and a folder builds under the network
 * host fileserver. The cases fix the error returned for each kind of bad path or credential. They
 * also check that case and a trailing separator do not change which share is meant, that a
 * connection lasts until cancelled, and that an unreadable account file admits no one.
 */
#include "platform/net/share/share_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/paths/roots.h"
#include "platform/net/share/share_account.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::net {
namespace {

namespace stdfs = std::filesystem;

// "Rep0sitory!" hashed with SHA-512 crypt (openssl passwd -6).
constexpr const char* kHash =
    "$6$tolmirasalt$eT8g5BgaVOX5YYnhBk2WV7RgkB/zkhC0PZjg8YMCpoJTU7M9wtEH7u6BNJJiQumlxlaS23uk1d3WhwCHTTbx50";

class ShareConnection : public ::testing::Test {
 protected:
  ShareConnection() {
    stdfs::create_directories(fs::shares_dir() / "Rep" / "images");
    stdfs::create_directories(fs::shares_dir() / "Guarded");
    stdfs::create_directories(fs::net_dir() / "fileserver" / "builds");
    // The account file holds a comment, a blank line, a user whose password field is '*', and a
    // line ending in CRLF; RepUser can log on only if the carriage return is not read as part of
    // the hash.
    std::ofstream(share_account_file(fs::shares_dir() / "Guarded"))
        << "# accounts of the share\n\nsomeone:*\nRepUser:" << kHash << "\r\n";
  }

  tolmira::testing::TempRoot root_;
};

TEST_F(ShareConnection, ResultsOfConnecting) {
  struct Case {
    const wchar_t* remote;
    const wchar_t* user;
    const wchar_t* password;
    LONG expected;
  };
  // User names match regardless of case while passwords must match exactly; shares without an
  // account file admit anyone; a local path, a host without a share, or a missing share or folder
  // gives ERROR_BAD_NET_NAME, an unknown host ERROR_BAD_NETPATH, and climbing out with '..'
  // ERROR_BAD_PATHNAME.
  const Case cases[] = {
      {L"\\\\localhost\\rep", L"anyone", L"", ERROR_SUCCESS},
      {L"\\\\localhost\\Rep\\Images", L"anyone", L"", ERROR_SUCCESS},
      {L"//127.0.0.1/rep/images/", L"anyone", L"", ERROR_SUCCESS},
      {L"\\\\fileserver\\builds", L"anyone", L"", ERROR_SUCCESS},
      {L"\\\\localhost\\guarded", L"repuser", L"Rep0sitory!", ERROR_SUCCESS},
      {L"\\\\localhost\\guarded", L"RepUser", L"rep0sitory!", ERROR_LOGON_FAILURE},
      {L"\\\\localhost\\guarded", L"stranger", L"Rep0sitory!", ERROR_LOGON_FAILURE},
      {L"\\\\localhost\\guarded", L"someone", L"", ERROR_LOGON_FAILURE},
      {L"C:\\Repository", L"anyone", L"", ERROR_BAD_NET_NAME},
      {L"\\\\localhost", L"anyone", L"", ERROR_BAD_NET_NAME},
      {L"\\\\localhost\\missing", L"anyone", L"", ERROR_BAD_NET_NAME},
      {L"\\\\localhost\\rep\\missing", L"anyone", L"", ERROR_BAD_NET_NAME},
      {L"\\\\fileserver\\missing", L"anyone", L"", ERROR_BAD_NET_NAME},
      {L"\\\\nowhere\\builds", L"anyone", L"", ERROR_BAD_NETPATH},
      {L"\\\\localhost\\rep\\..\\..\\x", L"anyone", L"", ERROR_BAD_PATHNAME},
  };
  for (const Case& c : cases) {
    const LONG result = add_share_connection(c.remote, c.user, c.password, CONNECT_UPDATE_PROFILE);
    EXPECT_EQ(result, c.expected) << text::narrow(c.remote) << " " << text::narrow(c.user);
    // is_share_connected must agree with the result, and each success is cancelled so the next
    // case starts unconnected.
    EXPECT_EQ(is_share_connected(c.remote), result == ERROR_SUCCESS) << text::narrow(c.remote);
    if (result == ERROR_SUCCESS) cancel_share_connection(c.remote, true);
  }
}

TEST_F(ShareConnection, AConnectionLastsUntilCancelled) {
  const wchar_t* const share = L"\\\\localhost\\rep";
  EXPECT_FALSE(is_share_connected(share));
  EXPECT_EQ(cancel_share_connection(share, true), ERROR_NOT_CONNECTED);
  // Rep has no account file, so any user and password connect.
  ASSERT_EQ(add_share_connection(share, L"RepUser", L"x", 0), ERROR_SUCCESS);
  EXPECT_TRUE(is_share_connected(L"\\\\LOCALHOST\\REP"));
  EXPECT_FALSE(is_share_connected(L"\\\\localhost\\rep\\images"));
  // Connecting again as the same user in other case succeeds, while a different user on the live
  // connection conflicts.
  EXPECT_EQ(add_share_connection(share, L"repuser", L"x", 0), ERROR_SUCCESS);
  EXPECT_EQ(add_share_connection(share, L"other", L"x", 0), ERROR_SESSION_CREDENTIAL_CONFLICT);
  // Other case and a trailing separator still name the same connection.
  EXPECT_EQ(cancel_share_connection(L"\\\\localhost\\Rep\\", false), ERROR_SUCCESS);
  EXPECT_FALSE(is_share_connected(share));
  EXPECT_EQ(cancel_share_connection(share, true), ERROR_NOT_CONNECTED);
}

TEST_F(ShareConnection, AnUnreadableAccountFileAdmitsNobody) {
  // A folder at the account file's path cannot be read as a file, and this refuses even a user who
  // would get in without an account file.
  stdfs::create_directories(share_account_file(fs::shares_dir() / "Rep"));  // a folder: cannot be read
  EXPECT_EQ(add_share_connection(L"\\\\localhost\\rep", L"anyone", L"", 0), ERROR_LOGON_FAILURE);
}

}  // namespace
}  // namespace tolmira::net
