// swrep.ini import into the MASTER row and the master share connection, on a
// private root with its shares and on each database engine.
#include <crypt.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/password_scrambler.h"
#include "platform/text/text.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/RepositoryShare.h"
#include "testing/comms/comms_test_support.h"

namespace {

namespace fs = std::filesystem;

// Only a \\server\share prefix counts. Anything after it is cut, along with a trailing backslash.
// A missing server or share name, a drive path or an empty path gives nullopt.
TEST(ShareNameOfPathTest, CutsAfterTheShareComponent) {
  struct Case {
    const wchar_t* path;
    std::optional<std::wstring> share;
  };
  const Case cases[] = {
      {L"\\\\srv\\rep\\sub\\", L"\\\\srv\\rep"}, {L"\\\\srv\\rep\\", L"\\\\srv\\rep"},
      {L"\\\\srv\\rep", L"\\\\srv\\rep"},        {L"\\\\srv", std::nullopt},
      {L"\\\\srv\\", std::nullopt},              {L"\\\\\\rep", std::nullopt},
      {L"D:\\rep\\x", std::nullopt},             {L"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ShareNameOfPath(c.path), c.share) << tolmira::text::narrow(c.path);
}

class RepositoryShareTest : public CommsDbTest {
 protected:
  void SetUp() override {
    CommsDbTest::SetUp();
    if (HasFatalFailure()) return;
    // drives/c under the private root stands for C:, and shares/rep stands for \\localhost\rep.
    fs::create_directories(root.path() / "drives" / "c" / "Tolmira");
    fs::create_directories(root.path() / "shares" / "rep" / "sub");
  }
  fs::path SwrepIni() const { return root.path() / "drives" / "c" / "Tolmira" / "swrep.ini"; }
  void WriteSwrepIni(const std::string& path) {
    // DOMAIN and USERNAME are stored together as DOM\repuser in the MASTER row. The two password
    // values are stored as written here.
    std::ofstream(SwrepIni()) << "[SWREP]\npath=" << path
                              << "\nDOMAIN=DOM\nUSERNAME=repuser\nPASSWORD=9E9D9C\nFTPServer=ftp.example\n"
                                 "FTPUserName=ftpuser\nFTPPassword=8F8E\n";
  }
  tag_SWREPINFO Master() {
    tag_SWREPINFO master;
    EXPECT_NE(DB_GetSWRepInfo(OpenHandle(), L"MASTER", &master), 0);
    return master;
  }
  // The share admits only DOM\\repuser with the password "right".
  void RestrictShare() {
    // crypt_r with a "$6$" salt gives the SHA-512 crypt hash of "right", written as the single
    // user:hash line of the share's account file.
    crypt_data work{};
    const char* hash = ::crypt_r("right", "$6$saltsalt$", &work);
    std::ofstream(root.path() / "shares" / "rep.account") << "DOM\\repuser:" << hash << "\n";
  }
};

TEST_P(RepositoryShareTest, ImportWritesTheMasterRowAndDeletesTheFile) {
  // The base dir has a trailing backslash here and none in the other tests, and the ini path is
  // still found. The share path gains a trailing backslash in the row.
  SetBaseDir(L"C:\\Tolmira\\");
  WriteSwrepIni("\\\\localhost\\rep");
  ImportSWRep(OpenHandle());
  EXPECT_FALSE(fs::exists(SwrepIni()));
  const tag_SWREPINFO master = Master();
  EXPECT_STREQ(master.SWREPPATH, L"\\\\localhost\\rep\\");
  EXPECT_STREQ(master.SWREPUSR, L"DOM\\repuser");
  EXPECT_STREQ(master.SWREPPWD, L"9E9D9C");
  EXPECT_STREQ(master.FTPPATH, L"ftp.example");
  EXPECT_STREQ(master.FTPUSR, L"ftpuser");
  EXPECT_STREQ(master.FTPPWD, L"8F8E");
  EXPECT_TRUE(window.Logged("Deleting SWREP.INI"));
  // The password is never logged.
  for (const std::string& line : window.Lines()) EXPECT_EQ(line.find("8F8E"), std::string::npos) << line;
}

TEST_P(RepositoryShareTest, AFaultyFileStaysAndTheRowIsUnchanged) {
  struct Case {
    const char* path;
    const char* message;
  };
  // Each faulty path logs its own reason and leaves both the file and the empty MASTER path in
  // place. The host name ends in .invalid, a reserved name that never resolves.
  const Case cases[] = {
      {"D:\\rep", "swrep path not in \\\\.\\. form"},
      {"", "Can't read path from swrep.ini"},
      {"\\\\nohost.invalid\\rep", "Could not determine the IP of \\\\nohost.invalid"},
  };
  SetBaseDir(L"C:\\Tolmira");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WriteSwrepIni(c.path);
    ImportSWRep(OpenHandle());
    EXPECT_TRUE(window.Logged(c.message));
    EXPECT_TRUE(window.Logged("C:\\Tolmira\\swrep.ini was not imported and stays for the next start of the service"));
    EXPECT_TRUE(fs::exists(SwrepIni()));
    EXPECT_STREQ(Master().SWREPPATH, L"");
  }
}

TEST_P(RepositoryShareTest, WithoutAMasterRowANewOneIsInserted) {
  // When no MASTER row is among the SWREPS rows, the import inserts a new one rather than changing
  // row A or B.
  Execute(L"DELETE FROM SWREPS");
  InsertRow(L"SWREPS", {{L"SWREPNAME", L"A"}, {L"SWREPPATH", L"\\\\a\\r\\"}});
  InsertRow(L"SWREPS", {{L"SWREPNAME", L"B"}, {L"SWREPPATH", L"\\\\b\\r\\"}});
  SetBaseDir(L"C:\\Tolmira");
  WriteSwrepIni("\\\\localhost\\rep\\");
  ImportSWRep(OpenHandle());
  EXPECT_TRUE(window.Logged("ImportSW Found No Master Repository"));
  EXPECT_STREQ(Master().SWREPPATH, L"\\\\localhost\\rep\\");
  EXPECT_FALSE(fs::exists(SwrepIni()));
}

TEST_P(RepositoryShareTest, NoFileIsNothingToImport) {
  SetBaseDir(L"C:\\Tolmira");
  ImportSWRep(OpenHandle());
  EXPECT_TRUE(window.Logged("No C:\\Tolmira\\swrep.ini to import"));
  // A missing file is not reported as a file that cannot be read.
  EXPECT_FALSE(window.Logged("cannot be read"));
}

TEST_P(RepositoryShareTest, AFileThatCannotBeReadIsNamed) {
  SetBaseDir(L"C:\\Tolmira");
  // A directory at the ini's path exists but cannot be read as a file, so nothing is imported.
  fs::create_directory(SwrepIni());
  ImportSWRep(OpenHandle());
  EXPECT_TRUE(window.Logged("C:\\Tolmira\\swrep.ini cannot be read: not imported"));
  EXPECT_STREQ(Master().SWREPPATH, L"");
}

TEST_P(RepositoryShareTest, TheShareOfTheMasterPathIsConnected) {
  RestrictShare();
  // The master path has a subfolder, yet only its share part, \\localhost\rep, is connected.
  InsertMasterAndParameters(L"\\\\localhost\\rep\\sub\\", L"DOM\\repuser", L"right");
  EXPECT_TRUE(ConnectRepositoryShare(OpenHandle()));
  EXPECT_TRUE(IsShareConnected());
  EXPECT_TRUE(window.Logged("Opened network share \\\\localhost\\rep"));
}

TEST_P(RepositoryShareTest, AFailedConnectionIsReportedAndLeavesTheShareUnconnected) {
  struct Case {
    const wchar_t* path;
    const wchar_t* password;
    const char* message;
  };
  // A wrong password, a share name that does not exist, and a path with no share name each fail.
  // Every one of them also logs the pause message.
  const Case cases[] = {
      {L"\\\\localhost\\rep\\", L"wrong", "\\\\localhost\\rep: Unknown username or bad password"},
      {L"\\\\localhost\\missing\\", L"right", "The network name cannot be found"},
      {L"\\\\localhost", L"right", "is an invalid share path"},
  };
  RestrictShare();
  for (const Case& c : cases) {
    SCOPED_TRACE(tolmira::text::narrow(c.path));
    // Each case rewrites the MASTER row and parameters before connecting, so the cases do not
    // depend on each other.
    InsertMasterAndParameters(c.path, L"DOM\\repuser", c.password);
    EXPECT_FALSE(ConnectRepositoryShare(OpenHandle()));
    EXPECT_FALSE(IsShareConnected());
    EXPECT_TRUE(window.Logged(c.message));
    EXPECT_TRUE(window.Logged("Pausing While Waiting For Proper Repository Share Information"));
  }
}

TOLMIRA_DB_TEST_SUITE(RepositoryShareTest);

}  // namespace
