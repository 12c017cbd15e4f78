/*
 * Tests of the console's share connection code: the failure texts built for connect and disconnect
 * errors, how a browsed folder is shown as its network path, and how CWinEx connects to and
 * disconnects from local shares. The connection tests create shares under the platform's shares
 * directory and guard one of them with an account file. ShareConnectionRecord tells a connection
 * the console made from one that was already there. The fixture cancels both shares after each
 * test so that no connection outlives it.
 */
#include <gtest/gtest.h>

#include "console/util/files/SharePath.h"
#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/ShareMessages.h"
#include "console/util/system/WinEx.h"
#include "platform/fs/paths/roots.h"
#include "platform/net/share/share_account.h"
#include "platform/net/share/share_connection.h"
#include "util_test_support.h"

namespace quillane {
namespace {

// The closing line of the texts for message id 1270.
constexpr const wchar_t* kCheckHint =
    L"Please check the connection information for each of the Software Repositories in the Configuration Manager.";

TEST(ShareMessages, ConnectFailureTexts) {
  const std::wstring logon = L"The user name or password is incorrect.\r\n";
  // The text depends on the message id. Id 1270 adds a hint about the account prefix when the user
  // name has no backslash, ids 1249 and 1271 use other wordings, and id 1300 gives no text at all.
  // Under 1249, the session conflict code gains advice on open connections and domain accounts,
  // with no line break at the end.
  const std::tuple<UINT, const wchar_t*, LONG, std::wstring> cases[] = {
      {1270, L"DOM\\rep", ERROR_LOGON_FAILURE,
       L"Quillane could not connect to '\\\\srv\\rep' as 'DOM\\rep':   " + logon + L"\r\n" + kCheckHint},
      {1270, L"rep", ERROR_LOGON_FAILURE,
       L"Quillane could not connect to '\\\\srv\\rep' as 'rep':   " + logon +
           L"\r\nThe username is missing its domain or local machine prefix.  If you are trying to connect to "
           L"'\\\\srv\\rep' with a local account, the account must be specified as 'srv\\rep\\rep'.  If you wish to "
           L"use a domain account, the account must be specified as 'DOMAIN\\rep'.\r\n\r\n" + kCheckHint},
      {1249, L"rep", 67,
       L"This wizard cannot be run because Quillane could not connect to the Software Repository \\\\srv\\rep as "
       L"user \"rep\".  The network name cannot be found.\r\n"},
      {1249, L"rep", ERROR_SESSION_CREDENTIAL_CONFLICT,
       L"This wizard cannot be run because Quillane could not connect to the Software Repository \\\\srv\\rep as "
       L"user \"rep\".  Multiple connections to a server or shared resource by the same user, using more than one "
       L"user name, are not allowed. Disconnect all previous connections to the server or shared resource and try "
       L"again.This can occur if a previous connection to the resource is holding the security token.  Type 'net "
       L"use' from a command prompt and delete any open connections to the resource or try logging out and logging "
       L"back in.  It is recommended you use DOMAIN accounts instead of local accounts for all Software Repository "
       L"connections."},
      {1271, L"DOM\\rep", 67,
       L"Quillane could not connect to \\\\srv\\rep as user \"DOM\\rep\".    The network name cannot be found.\r\n"},
      {1300, L"rep", ERROR_LOGON_FAILURE, L""},
  };
  for (const auto& [id, user, code, text] : cases) {
    EXPECT_EQ(ConnectFailureText(id, L"Quillane", L"\\\\srv\\rep", user, code), text) << id << user << code;
  }
}

TEST(ShareMessages, DisconnectFailureTexts) {
  // Four codes add a reason after the common opening; any other code, here 5, adds nothing.
  const std::pair<LONG, const wchar_t*> cases[] = {
      {1205, L"because: The system is unable to open the user profile to process persistent connections."},
      {1206, L"because: The user profile is in an incorrect format."},
      {1208, L"because: An extended error occured."},
      {2404, L"because: The device is in use by an active process and cannot be disconnected."},
      {5, L""},
  };
  for (const auto& [code, reason] : cases) {
    EXPECT_EQ(DisconnectFailureText(L"Quillane", L"\\\\srv\\rep", code),
              std::wstring(L"Quillane could not close the remote directory '\\\\srv\\rep' ") + reason);
  }
}

// A folder the folder browser gives, as the repository page shows it.
using ShareFolder = testing_support::DriveTest;
TEST_F(ShareFolder, IsShownAsItsNetworkPath) {
  // The host name that local shares appear under in network paths.
  std::wstring thisMachine;
  ASSERT_TRUE(GetLocalComputerName(thisMachine));
  // A folder inside the shares directory becomes two backslashes, this machine, then the share
  // path, with any trailing separator dropped. A folder under the net directory with both host and
  // share becomes two backslashes, the host, then the share. Everything else comes back unchanged
  // as text: the bare roots, a net folder without a share, a path that climbs out with '..', and
  // an unrelated path.
  const std::pair<std::filesystem::path, std::wstring> cases[] = {
      {tolmira::fs::shares_dir() / "Rep", L"\\\\" + thisMachine + L"\\Rep"},
      {tolmira::fs::shares_dir() / "Rep" / "pkgs" / "", L"\\\\" + thisMachine + L"\\Rep\\pkgs"},
      {tolmira::fs::net_dir() / "depot" / "master", L"\\\\depot\\master"},
      {tolmira::fs::net_dir() / "depot", (tolmira::fs::net_dir() / "depot").wstring()},
      {tolmira::fs::shares_dir(), tolmira::fs::shares_dir().wstring()},
      {tolmira::fs::shares_dir() / ".." / "drives", (tolmira::fs::shares_dir() / ".." / "drives").wstring()},
      {"/srv/tolmira", L"/srv/tolmira"},
  };
  for (const auto& [folder, shown] : cases) EXPECT_EQ(NetworkPathOfFolder(folder), shown) << folder;
}

// "Rep0sitory!" hashed with SHA-512 crypt.
constexpr const char* kHash =
    "$6$tolmirasalt$eT8g5BgaVOX5YYnhBk2WV7RgkB/zkhC0PZjg8YMCpoJTU7M9wtEH7u6BNJJiQumlxlaS23uk1d3WhwCHTTbx50";

class ShareConnection : public testing_support::DriveTest {
 protected:
  // Makes an open share 'Rep' and a share 'Guarded' whose account file admits RepUser with the
  // hash above.
  ShareConnection() {
    std::filesystem::create_directories(tolmira::fs::shares_dir() / "Rep");
    std::filesystem::create_directories(tolmira::fs::shares_dir() / "Guarded");
    std::ofstream(tolmira::net::share_account_file(tolmira::fs::shares_dir() / "Guarded"))
        << "RepUser:" << kHash << "\n";
    ShareConnectionRecord::ClearAttempt();  // the record lives as long as the process
  }
  ~ShareConnection() override {
    // Cancels both shares, so that no connection carries into the next test.
    for (const wchar_t* share : {L"\\\\localhost\\Rep", L"\\\\localhost\\Guarded"}) {
      tolmira::net::cancel_share_connection(share, true);
    }
  }
  CWinEx win_{nullptr, L"Quillane"};
};

TEST_F(ShareConnection, ConsoleCancelsTheConnectionItMade) {
  // A trailing backslash on the share is accepted, and the open share takes any user with an empty
  // password.
  EXPECT_TRUE(win_.ConnectShare(L"\\\\localhost\\Rep\\", L"anyone", L"", IDS_CONNECT_SHARE_FAILED));
  EXPECT_TRUE(ShareConnectionRecord::Attempted());
  EXPECT_TRUE(ShareConnectionRecord::MadeByConsole());
  EXPECT_TRUE(tolmira::net::is_share_connected(L"\\\\localhost\\Rep"));

  std::wstring share = L"\\\\localhost\\Rep\\";
  // Disconnecting strips the trailing backslash from the caller's string and clears the record,
  // since the console made this connection.
  EXPECT_TRUE(win_.DisconnectShare(share, false));
  EXPECT_EQ(share, L"\\\\localhost\\Rep");
  EXPECT_FALSE(ShareConnectionRecord::Attempted());
  EXPECT_FALSE(tolmira::net::is_share_connected(share));

  // Not connected any more: quietly true, or false in silent mode.
  EXPECT_TRUE(win_.DisconnectShare(share, false));
  // Here the share is already disconnected, and silent mode turns the quiet true into false.
  EXPECT_FALSE(win_.DisconnectShare(share, true));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ShareConnection, ConnectionThatExistedIsLeftInPlace) {
  ShareConnectionRecord::NoteAttempt(ERROR_ALREADY_ASSIGNED);  // first answer: already there
  EXPECT_TRUE(win_.ConnectShare(L"\\\\localhost\\Rep", L"anyone", L"", IDS_CONNECT_SHARE_FAILED));
  EXPECT_FALSE(ShareConnectionRecord::MadeByConsole());
  std::wstring share = L"\\\\localhost\\Rep";
  // Returns true, yet the share stays connected, because the record says the console did not make
  // it.
  EXPECT_TRUE(win_.DisconnectShare(share, false));
  EXPECT_TRUE(tolmira::net::is_share_connected(share));
}

TEST_F(ShareConnection, FailuresShowWarningsOnlyForTheirMessageIds) {
  // A wrong password under message id 1300 fails without any box, matching the empty text that id
  // gives.
  EXPECT_FALSE(win_.ConnectShare(L"\\\\localhost\\Guarded", L"RepUser", L"wrong", 1300));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(win_.ConnectShare(L"\\\\localhost\\Guarded", L"RepUser", L"wrong", IDS_CONNECT_SHARE_FAILED));
  ASSERT_EQ(boxes_.size(), 1u);
  // The box text is the one ConnectFailureText builds for a logon failure. As 'RepUser' has no
  // prefix, it carries the domain hint.
  EXPECT_EQ(boxes_[0].text, ConnectFailureText(IDS_CONNECT_SHARE_FAILED, L"Quillane", L"\\\\localhost\\Guarded",
                                                L"RepUser", ERROR_LOGON_FAILURE));
  EXPECT_NE(boxes_[0].text.find(L"missing its domain"), std::wstring::npos);
  EXPECT_EQ(boxes_[0].caption, L"Quillane Warning");
  EXPECT_EQ(boxes_[0].type, tolmira::ui::MB_OK | tolmira::ui::MB_ICONWARNING);
  EXPECT_TRUE(win_.ConnectShare(L"\\\\localhost\\Guarded", L"RepUser", L"Rep0sitory!", IDS_CONNECT_SHARE_FAILED));
}

}  // namespace
}  // namespace quillane
