// Lookups in the management configuration and the logging settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "mgmt/filter/FilterIniFileTypes.h"
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "testing/snmp/cobbrel_fixture.h"
#include "platform/fs/paths/roots.h"
#include "platform/text/bounded_copy.h"

namespace cobbrel_testing {
namespace {

using ConfigFile = CobbrelTest;

// Builds an otherwise zeroed InitStruct whose repository folder is `path`. The bounded copy cuts a
// path that is longer than SWREPPATH instead of writing past the field, which the 383-character
// case below relies on.
InitStruct WithRepository(const char* path) {
  InitStruct init{};
  tolmira::text::copy_bounded(init.SWREPPATH, path);
  return init;
}

// The cases show the joining rule. An empty folder gives the bare name. A separator is added when
// the folder lacks one and is not doubled when it already ends in one, so "C:\Repository" and
// "C:\Repository\" both give "C:\Repository\MGT.INI". A UNC share is joined like any other folder,
// and a null InitStruct gives the same result as an empty folder.
TEST(MakeRepositoryPath, JoinsTheRepositoryFolderAndTheName) {
  struct Case {
    const char* folder;
    const char* expected;
  };
  const Case cases[] = {
      {"", "MGT.INI"},
      {"C:\\Repository", "C:\\Repository\\MGT.INI"},
      {"C:\\Repository\\", "C:\\Repository\\MGT.INI"},
      {"\\\\server\\share", "\\\\server\\share\\MGT.INI"},
  };
  for (const Case& c : cases) {
    const InitStruct init = WithRepository(c.folder);
    EXPECT_EQ(MakeRepositoryPath("MGT.INI", &init), c.expected) << c.folder;
  }
  EXPECT_EQ(MakeRepositoryPath("MGT.INI", nullptr), "MGT.INI");
}

// InitFilePath joins the folder and the name and returns 1 even though no PreInit.Txt exists on
// that share. Unlike GetINIValueStr, it leaves the current configuration path as it was, which the
// "unchanged" marker checks after the call.
TEST(InitFilePath, JoinsAShareFolderWithTheNameEvenWhenTheFileIsMissing) {
  InitStruct init = WithRepository("\\\\server\\share");
  SetCurrentConfigPath("unchanged");
  char path[kInitFilePathBufferSize];
  EXPECT_EQ(InitFilePath("PreInit.Txt", path, &init, nullptr), 1);
  EXPECT_STREQ(path, "\\\\server\\share\\PreInit.Txt");
  EXPECT_EQ(CurrentConfigPath(), "unchanged");
}

// A 383-character folder plus a separator and "PreInit.Txt" is longer than the buffer. The result
// is cut to kInitFilePathBufferSize - 1 characters plus the terminator, and the '#' placed one
// byte past the buffer shows that nothing was written beyond it.
TEST(InitFilePath, NeverWritesBeyondItsBuffer) {
  InitStruct init = WithRepository(std::string(383, 'r').c_str());
  char path[kInitFilePathBufferSize + 1];
  path[kInitFilePathBufferSize] = '#';
  EXPECT_EQ(InitFilePath("PreInit.Txt", path, &init, nullptr), 1);
  EXPECT_EQ(std::strlen(path), kInitFilePathBufferSize - 1);
  EXPECT_EQ(path[kInitFilePathBufferSize], '#');
}

// An empty file name and "MGT.INI" both read the repository's MGT.INI, and the section and key
// match whatever their case ("misc" finds [Misc]). The record starts as 7, 8, "caller's" to show
// that a successful lookup leaves it untouched.
TEST_F(ConfigFile, GetINIValueStrReadsMgtIniOfTheRepository) {
  WriteRepositoryFile("MGT.INI", "[Misc]\r\nLUDelay=15\r\n");
  char out[kGetINIValueStrBufferSize] = "";
  ErrorStruct err{7, 8, "caller's"};
  for (const char* file : {"", "MGT.INI"}) {
    EXPECT_EQ(GetINIValueStr(out, "misc", "ludelay", file, &init_, &err), 1);
    EXPECT_STREQ(out, "15");
    EXPECT_EQ(CurrentConfigPath(), "C:\\Repository\\MGT.INI");
  }
  EXPECT_EQ(err.type, 7);
  EXPECT_EQ(err.code, 8);
  EXPECT_STREQ(err.text, "caller's");
}

// Four kinds of miss each return 0 with record type 1 and code 4000: a missing key, a missing
// section, a value that equals the NoneNoneNone sentinel, and a missing file. Each miss also
// writes exactly one error-log block, and the password stored in the same section never reaches
// that log.
TEST_F(ConfigFile, GetINIValueStrReportsEveryMissingValueAs4000) {
  WriteLogSettings({"MGTseterrorlog=errors.log"});
  SetMode(0, 1);
  WriteRepositoryFile("MGT.INI", "[FTP]\r\nPath=C:\\Firmware\r\nPassword=s3cret\r\nFlag=NoneNoneNone\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* file;
    const char* path;
  };
  const Case cases[] = {
      {"FTP", "User", "", "C:\\Repository\\MGT.INI"},            // key missing
      {"Absent", "Path", "", "C:\\Repository\\MGT.INI"},         // section missing
      {"FTP", "Flag", "", "C:\\Repository\\MGT.INI"},            // the sentinel itself
      {"FTP", "Path", "Other.ini", "C:\\Repository\\Other.ini"},  // file missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    char out[kGetINIValueStrBufferSize] = "";
    ErrorStruct err{};
    EXPECT_EQ(GetINIValueStr(out, c.section, c.key, c.file, &init_, &err), 0);
    // For the first case the message reads "GetINIValueStr: Failed to find Section: FTP or Entry:
    // User in File: C:\Repository\MGT.INI". `out` receives it whole, while the record keeps only
    // its first 131 characters.
    const std::string message = std::string("GetINIValueStr: Failed to find Section: ") + c.section +
                                " or Entry: " + c.key + " in File: " + c.path;
    EXPECT_EQ(out, message);
    EXPECT_EQ(err.type, 1);
    EXPECT_EQ(err.code, 4000);
    EXPECT_EQ(err.text, message.substr(0, 131));
  }
  const std::string log = ReadFile(TempFolder() / "errors.log");
  // One block per case shows that each miss is logged once and only once.
  EXPECT_EQ(SplitBlocks(log).size(), std::size(cases));
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

// Naming another file makes that file the current path, so a later ReadINIString without a file
// name still reads Other.ini. Only UseMgtIni switches the current path back to the repository's
// MGT.INI.
TEST_F(ConfigFile, AnotherFileNameReadsThatFileAndBecomesTheCurrentPath) {
  WriteRepositoryFile("MGT.INI", "[Misc]\r\nKey=from MGT.INI\r\n");
  WriteRepositoryFile("Other.ini", "[Misc]\r\nKey=from Other.ini\r\n");
  char out[kGetINIValueStrBufferSize] = "";
  EXPECT_EQ(GetINIValueStr(out, "Misc", "Key", "Other.ini", &init_, nullptr), 1);
  EXPECT_STREQ(out, "from Other.ini");
  EXPECT_EQ(CurrentConfigPath(), "C:\\Repository\\Other.ini");
  EXPECT_EQ(ReadINIString("Misc", "Key"), "from Other.ini");
  UseMgtIni(&init_);
  EXPECT_EQ(ReadINIString("Misc", "Key"), "from MGT.INI");
}

// With no repository folder the current path stays the bare "MGT.INI", and the value comes from
// the copy written to the platform's etc directory.
TEST_F(ConfigFile, AnEmptyRepositoryPathReadsMgtIniFromTheWindowsDirectory) {
  WriteFile(tolmira::fs::etc_dir() / "MGT.INI", "[Misc]\r\nWOLRetry=4\r\n");
  InitStruct no_repository{};
  char out[kGetINIValueStrBufferSize] = "";
  EXPECT_EQ(GetINIValueStr(out, "Misc", "WOLRetry", "", &no_repository, nullptr), 1);
  EXPECT_STREQ(out, "4");
  EXPECT_EQ(CurrentConfigPath(), "MGT.INI");
}

// A value of exactly 499 characters comes back whole, and a 700-character value comes back as its
// first 499. The cut therefore depends only on the value's length.
TEST_F(ConfigFile, ValuesAreCutTo499Characters) {
  const std::string exact(499, 'v');
  const std::string longer(700, 'w');
  WriteRepositoryFile("MGT.INI", "[Misc]\r\nExact=" + exact + "\r\nLonger=" + longer + "\r\n");
  char out[kGetINIValueStrBufferSize] = "";
  EXPECT_EQ(GetINIValueStr(out, "Misc", "Exact", "", &init_, nullptr), 1);
  EXPECT_EQ(out, exact);
  EXPECT_EQ(GetINIValueStr(out, "Misc", "Longer", "", &init_, nullptr), 1);
  EXPECT_EQ(out, longer.substr(0, 499));
}

// A 2000-character key makes the failure message far longer than `out`. The message is cut to fill
// the buffer exactly, and the '#' one byte past the end stays in place.
TEST_F(ConfigFile, TheFailureMessageNeverOverrunsTheCallersBuffer) {
  const std::string key(2000, 'k');
  char out[kGetINIValueStrBufferSize + 1];
  out[kGetINIValueStrBufferSize] = '#';
  EXPECT_EQ(GetINIValueStr(out, "Misc", key.c_str(), "", &init_, nullptr), 0);
  EXPECT_EQ(std::strlen(out), kGetINIValueStrBufferSize - 1);
  EXPECT_EQ(out[kGetINIValueStrBufferSize], '#');
}

// Lookups in MGTLog.ini, under any case of its name, return the sentinel without writing a debug
// block, so reading the log settings never logs. A miss in MGT.INI writes one block: the stamp,
// four lines naming the returned value, file, section and entry, and the closing line.
TEST_F(ConfigFile, MissingMgtIniKeysAreDebugLoggedButMissingLogSettingsAreNot) {
  WriteLogSettings({"MGTdebuglog=debug.log"});
  SetMode(0, 1);
  UseMgtIni(&init_);
  EXPECT_EQ(ReadINIString("Misc", "PINGTTL", "MGTLog.ini"), kMissingValue);
  EXPECT_EQ(ReadINIString("Misc", "PINGTTL", "mgtlog.INI"), kMissingValue);
  EXPECT_FALSE(std::filesystem::exists(TempFolder() / "debug.log"));

  EXPECT_EQ(ReadINIString("OID", "EntOidNothing"), kMissingValue);
  const std::vector<std::string> blocks = SplitBlocks(ReadFile(TempFolder() / "debug.log"));
  ASSERT_EQ(blocks.size(), 1u);
  const std::vector<std::string> lines = SplitLines(blocks[0]);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "GetINIValueStr: Returned NoneNoneNone");
  EXPECT_EQ(lines[2], "File: C:\\Repository\\MGT.INI");
  EXPECT_EQ(lines[3], "Section: OID");
  EXPECT_EQ(lines[4], "Entry: EntOidNothing");
}

// The wide reader finds only keys written in quotes, so "Unquoted" gives the sentinel. A
// 1997-character value fits its buffer, but a 1998-character value throws OutOfBufferMemException
// instead of being cut.
TEST_F(ConfigFile, TheWideReaderLooksUpQuotedKeysWithinItsBuffer) {
  const std::string fits(1997, 'a');
  const std::string too_long(1998, 'b');
  WriteRepositoryFile("Template.ini",
                      "[AvailableExclusions]\r\n\"Colours\"=HKEY_LOCAL_MACHINE\\Software\\A,Color\r\n"
                      "\"Fits\"=" + fits + "\r\n\"TooLong\"=" + too_long + "\r\nUnquoted=x\r\n");
  const std::string file = "C:\\Repository\\Template.ini";
  EXPECT_EQ(ReadINIStringW("AvailableExclusions", "Colours", file), "HKEY_LOCAL_MACHINE\\Software\\A,Color");
  EXPECT_EQ(ReadINIStringW("AvailableExclusions", "Fits", file), fits);
  EXPECT_EQ(ReadINIStringW("AvailableExclusions", "Unquoted", file), kMissingValue);
  EXPECT_THROW(ReadINIStringW("AvailableExclusions", "TooLong", file), OutOfBufferMemException);
}

// One thread uses the repository and the other uses no repository, which means the etc directory.
// Each reads "Who" 200 times through both GetINIValueStr and ReadINIString. A zero mismatch count
// shows that the current path one thread sets never leaks into the other thread's ReadINIString.
TEST_F(ConfigFile, EachThreadReadsTheFileItsOwnCallNamed) {
  WriteRepositoryFile("MGT.INI", "[Misc]\r\nWho=repository\r\n");
  WriteFile(tolmira::fs::etc_dir() / "MGT.INI", "[Misc]\r\nWho=windows\r\n");
  constexpr int kRounds = 200;
  // `init` is taken by value, so each thread works on its own copy. `mismatches` is a reference to
  // a counter that only that thread touches.
  auto reader = [&](InitStruct init, std::string expected, int& mismatches) {
    for (int i = 0; i < kRounds; ++i) {
      char out[kGetINIValueStrBufferSize] = "";
      if (GetINIValueStr(out, "Misc", "Who", "", &init, nullptr) != 1 || out != expected ||
          ReadINIString("Misc", "Who") != expected) {
        ++mismatches;
      }
    }
  };
  int repository_mismatches = 0;
  int windows_mismatches = 0;
  // std::ref is needed so that the thread increments the test's counter rather than a copy of it.
  std::thread first(reader, init_, "repository", std::ref(repository_mismatches));
  std::thread second(reader, InitStruct{}, "windows", std::ref(windows_mismatches));
  first.join();
  second.join();
  EXPECT_EQ(repository_mismatches, 0);
  EXPECT_EQ(windows_mismatches, 0);
}

}  // namespace
}  // namespace cobbrel_testing
