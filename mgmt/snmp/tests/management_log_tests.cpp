// The error record, the two log files and the visual output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "mgmt/snmp/log/LogFile.h"
#include "mgmt/snmp/log/LogText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "testing/snmp/cobbrel_fixture.h"

namespace cobbrel_testing {
namespace {

using ManagementLog = CobbrelTest;

// The closing line of every block: 80 underscores.
const std::string kClosing(80, '_');

// 8 January 2002, 14:03:27, a Tuesday.
std::tm January8th2002() {
  // tm_year counts from 1900 and tm_mon from 0, so 102 and 0 give 2002 and January. tm_wday 2 is
  // what asctime prints as "Tue".
  std::tm when{};
  when.tm_year = 102;
  when.tm_mon = 0;
  when.tm_mday = 8;
  when.tm_hour = 14;
  when.tm_min = 3;
  when.tm_sec = 27;
  when.tm_wday = 2;
  return when;
}

// What a GET that timed out reports: the OID name as error data and the
// detailed text as debug data.
constexpr const char* kOidName = "EntOidBuildNum";
constexpr const char* kTimedOutDetail =
    "MAC: 00A0C9112233 IP: 192.168.1.25\r\n"
    "Snmp Get Management Error Occurred During SNMP Query\r\n"
    "Detail: Object ID Query of EntOidBuildNum\r\n"
    "Get Get - The request timed-out - SnmpMgrRequestGETError";

// An error block is the stamp, the type and code line, the ErrData marker, the error data, the
// Debug String marker, the debug data and the closing line, each ended by CRLF.
std::string ExpectedTimedOutBlock(const std::string& stamp) {
  return stamp + "\r\n" +
         "Error Type = 1, Error Code = 4107\r\n"
         " ***** ErrData: *****\r\n"
         "EntOidBuildNum\r\n"
         " ***** Debug String: *****\r\n" +
         kTimedOutDetail + "\r\n" + kClosing + "\r\n";
}

// The stamp gives the date as zero-padded month/day/year ("01/08/2002") and the time, then "(SE)"
// for an error block, where a debug block has "(DB)".
TEST(LogText, TheErrorLogBlockOfATimedOutGet) {
  EXPECT_EQ(ErrorLogBlock(January8th2002(), 1, 4107, kOidName, kTimedOutDetail),
            ExpectedTimedOutBlock(" ***** 01/08/2002 14:03:27 ***** (SE)"));
}

TEST(LogText, TheDebugLogBlock) {
  EXPECT_EQ(DebugLogBlock(January8th2002(), "text"),
            " ***** 01/08/2002 14:03:27 ***** (DB)\r\ntext\r\n" + kClosing + "\r\n");
}

// asctime pads a one-digit day with a space, giving "Jan  8", and a two-digit day such as 18 has
// no padding.
TEST(LogText, TheTimeLineIsTheTagAndTheAsctimeText) {
  EXPECT_EQ(TimeLine("ERROR", January8th2002()), "ERROR (Tue Jan  8 14:03:27 2002)");
  std::tm later = January8th2002();
  later.tm_mday = 18;
  later.tm_wday = 5;
  later.tm_mon = 11;
  EXPECT_EQ(TimeLine("DEBUG", later), "DEBUG (Fri Dec 18 14:03:27 2002)");
}

// An id of 0 gives the text alone, and a non-zero id adds a "Dunfrel (id):" prefix. A null text
// becomes "No Debug Message". Each CR or LF becomes a space, so "a\r\nb" gives "a  b". A
// 512-character text passes whole, while the 600-character text keeps only its first 511.
TEST(LogText, VisualTexts) {
  std::string long_text;
  // Each line of "line ..." plus CRLF is 10 characters.
  for (int i = 0; i < 60; ++i) long_text += "line ...\r\n";  // 600 characters
  std::string long_expected = long_text.substr(0, 511);
  for (char& c : long_expected) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  const std::string just_fits(512, 'x');
  struct Case {
    int id;
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {0, "plain", "plain"},
      {12, "plain", "Dunfrel (12):plain"},
      {0, nullptr, "No Debug Message"},
      {3, nullptr, "Dunfrel (3):No Debug Message"},
      {0, "a\r\nb\nc", "a  b c"},
      {0, just_fits.c_str(), just_fits},
      {7, long_text.c_str(), "Dunfrel (7):" + long_expected},
  };
  for (const Case& c : cases) EXPECT_EQ(VisualText(c.id, c.text), c.expected) << c.expected;
}

// A null text gives "No error data specified", and a longer text is cut to 131 bytes. The cut
// never splits a UTF-8 sequence: a two-byte character after 130 ASCII bytes would end at byte 132,
// so only the 130 remain.
TEST(LogText, TheRecordTextIsCutTo131Characters) {
  EXPECT_EQ(RecordText(nullptr), "No error data specified");
  EXPECT_EQ(RecordText(std::string(200, 'e').c_str()), std::string(131, 'e'));
  // Never inside a UTF-8 sequence: 130 ASCII characters, then a two-byte one.
  const std::string mixed = std::string(130, 'e') + "\xC3\xA9" + "tail";
  EXPECT_EQ(RecordText(mixed.c_str()), std::string(130, 'e'));
}

// The output modes: what each routine changes in each mode.
TEST_F(ManagementLog, OutputModes) {
  WriteLogSettings({"MGTseterrorlog=errors.log", "MGTdebuglog=debug.log"});
  struct Case {
    int visual;
    int fileLog;
    bool setError;  // else DebugLog
    bool recordTextCopied;
    int errorBlocks;
    int debugBlocks;
    std::vector<std::string> visualTexts;  // time lines masked as "ERROR"/"DEBUG"
  };
  // The visual error output is the time line, the type line, and the debug data with each CRLF
  // turned into two spaces.
  const std::vector<std::string> error_texts{"ERROR", "Error Type = 1, Error Code = 4107",
                                             "MAC: 00A0C9112233 IP: 192.168.1.25  Snmp Get Management Error "
                                             "Occurred During SNMP Query  Detail: Object ID Query of "
                                             "EntOidBuildNum  Get Get - The request timed-out - "
                                             "SnmpMgrRequestGETError"};
  const std::vector<std::string> debug_texts{"DEBUG", "debug text"};
  const Case cases[] = {
      {0, 0, true, false, 0, 0, {}},
      {0, 1, true, true, 1, 0, {}},
      {1, 0, true, false, 0, 0, error_texts},
      {1, 1, true, false, 0, 0, error_texts},
      {0, 0, false, false, 0, 0, {}},
      {0, 1, false, false, 0, 1, {}},
      {1, 0, false, false, 0, 0, debug_texts},
      {1, 1, false, false, 0, 0, debug_texts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "visual " << c.visual << " fileLog " << c.fileLog
                                    << (c.setError ? " SetError" : " DebugLog"));
    std::filesystem::remove(TempFolder() / "errors.log");
    std::filesystem::remove(TempFolder() / "debug.log");
    SetMode(c.visual, c.fileLog);
    ErrorStruct err{0, 0, "caller's"};
    if (c.setError) {
      EXPECT_EQ(SetError(&err, 1, 4107, kOidName, kTimedOutDetail), 1);
      EXPECT_EQ(err.type, 1);
      EXPECT_EQ(err.code, 4107);
    } else {
      EXPECT_EQ(DebugLog("debug text"), 1);
    }
    EXPECT_STREQ(err.text, c.recordTextCopied ? kOidName : "caller's");
    EXPECT_EQ(SplitBlocks(ReadFile(TempFolder() / "errors.log")).size(), static_cast<std::size_t>(c.errorBlocks));
    EXPECT_EQ(SplitBlocks(ReadFile(TempFolder() / "debug.log")).size(), static_cast<std::size_t>(c.debugBlocks));
    // The first visual text is a time line whose date varies. It is checked against a mask and
    // then cut to its five-letter tag before the whole list is compared.
    std::vector<std::string> texts = TakeVisualTexts();
    if (!texts.empty()) {
      EXPECT_TRUE(FitsMask(texts[0], c.setError ? "ERROR (??? ??? ?# ##:##:## ####)" : "DEBUG (??? ??? ?# ##:##:## ####)"))
          << texts[0];
      texts[0] = texts[0].substr(0, 5);
    }
    EXPECT_EQ(texts, c.visualTexts);
  }
}

// Two calls append two blocks. Only the stamp differs between them, so each block is compared with
// the expected block built from its own stamp.
TEST_F(ManagementLog, TheErrorLogBlockOfATimedOutGetInTheFile) {
  WriteLogSettings({"MGTseterrorlog=errors.log"});
  SetMode(0, 1);
  ErrorStruct err{};
  SetError(&err, 1, 4107, kOidName, kTimedOutDetail);
  SetError(&err, 1, 4107, kOidName, kTimedOutDetail);
  const std::vector<std::string> blocks = SplitBlocks(ReadFile(TempFolder() / "errors.log"));
  ASSERT_EQ(blocks.size(), 2u);
  for (const std::string& block : blocks) {
    const std::string stamp = block.substr(0, block.find("\r\n"));
    EXPECT_TRUE(FitsMask(stamp, " ***** ##/##/#### ##:##:## ***** (SE)")) << stamp;
    EXPECT_EQ(block, ExpectedTimedOutBlock(stamp));
  }
}

// Null error data and null debug data become fixed texts in the record and the log. A null
// DebugLog writes no file in file mode, yet in visual mode it shows "No Debug Message".
TEST_F(ManagementLog, NullTexts) {
  WriteLogSettings({"MGTseterrorlog=errors.log", "MGTdebuglog=debug.log"});
  SetMode(0, 1);
  ErrorStruct err{};
  SetError(&err, 1, 4000, nullptr, nullptr);
  EXPECT_STREQ(err.text, "No error data specified");
  const std::vector<std::string> lines = SplitLines(ReadFile(TempFolder() / "errors.log"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "No error data specified");
  EXPECT_EQ(lines[5], "No debug data specified");

  DebugLog(nullptr);
  EXPECT_FALSE(std::filesystem::exists(TempFolder() / "debug.log"));

  SetMode(1, 0);
  DebugLog(nullptr);
  SetError(&err, 1, 4000, nullptr, nullptr);
  const std::vector<std::string> texts = TakeVisualTexts();
  // Debug gives its time line and text, and the error gives its time line and type line; since the
  // debug data is null, no further text follows them.
  ASSERT_EQ(texts.size(), 4u);  // time line and text; time line and type line
  EXPECT_EQ(texts[1], "No Debug Message");
  EXPECT_EQ(texts[3], "Error Type = 1, Error Code = 4000");
}

// Without an MGTseterrorlog setting the record is still filled, but nothing at all is written to
// the temp folder.
TEST_F(ManagementLog, SetErrorWithoutAnErrorLogKeyFillsTheRecordOnly) {
  WriteLogSettings({});
  SetMode(0, 1);
  ErrorStruct err{};
  SetError(&err, 1, 4002, "MGTPing: Ping Fail, IP: term1", "debug");
  EXPECT_STREQ(err.text, "MGTPing: Ping Fail, IP: term1");
  EXPECT_TRUE(std::filesystem::is_empty(TempFolder()));
}

// A null record is accepted: the block is still logged and 1 is returned.
TEST_F(ManagementLog, SetErrorAcceptsANullRecord) {
  WriteLogSettings({"MGTseterrorlog=errors.log"});
  SetMode(0, 1);
  EXPECT_EQ(SetError(nullptr, 1, 4000, "data", "debug"), 1);
  EXPECT_EQ(SplitBlocks(ReadFile(TempFolder() / "errors.log")).size(), 1u);
}

// A trailing backslash or slash is dropped unless the path is a root such as "C:\" or "\", and an
// empty setting stays empty.
TEST(NormaliseLogDir, DropsATrailingSeparatorButKeepsARoot) {
  struct Case {
    const char* configured;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\logs\\", "C:\\logs"}, {"C:\\logs", "C:\\logs"},
      {"C:\\", "C:\\"},           {"\\", "\\"},
      {"x\\logs", "x\\logs"},     {"\\\\server\\share\\logs\\", "\\\\server\\share\\logs"},
      {"/var/log/", "/var/log"},  {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseLogDir(c.configured), c.expected) << c.configured;
}

// Where the log file lands for each MGTLogDir.
TEST_F(ManagementLog, LogFolders) {
  // A file named "blocker" stands where a folder is later needed, so that folder cannot be
  // created.
  WriteFile(DriveFolder() / "blocker", "a file where a folder should be");
  struct Case {
    const char* logDirLine;  // empty: no MGTLogDir
    std::filesystem::path folder;
  };
  // The cases cover a trailing separator being dropped, a drive root used as it is, missing nested
  // folders being created, a missing setting falling back to the temp folder, and a folder that
  // cannot be created also falling back to the temp folder.
  const Case cases[] = {
      {"MGTLogDir=C:\\logs\\", DriveFolder() / "logs"},
      {"MGTLogDir=C:\\", DriveFolder()},
      {"MGTLogDir=C:\\new\\deeper", DriveFolder() / "new" / "deeper"},
      {"", TempFolder()},
      {"MGTLogDir=C:\\blocker\\logs", TempFolder()},
  };
  SetMode(0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logDirLine);
    std::vector<std::string> settings{"MGTdebuglog=debug.log"};
    // An empty logDirLine leaves MGTLogDir out of the settings.
    if (*c.logDirLine != '\0') settings.emplace_back(c.logDirLine);
    WriteLogSettings(settings);
    DebugLog("where");
    EXPECT_EQ(SplitBlocks(ReadFile(c.folder / "debug.log")).size(), 1u);
    std::filesystem::remove(c.folder / "debug.log");
  }
}

// Log names with a folder part, in either separator, are refused, so no .log file appears anywhere
// under the root. SetError still fills the record as usual.
TEST_F(ManagementLog, ALogFileNameWithAFolderPartIsNotWritten) {
  WriteLogSettings({"MGTdebuglog=..\\escaped.log", "MGTseterrorlog=sub/errors.log", "MGTLogDir=C:\\logs"});
  SetMode(0, 1);
  DebugLog("text");
  ErrorStruct err{};
  SetError(&err, 1, 4000, "data", "debug");
  EXPECT_EQ(err.code, 4000);
  EXPECT_STREQ(err.text, "data");
  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path())) {
    if (entry.path().extension() == ".log") logs.push_back(entry.path());
  }
  EXPECT_TRUE(logs.empty()) << logs.front();
}

// Blocks of many threads, through both routines into one file, never mix.
TEST_F(ManagementLog, BlocksOfManyThreadsNeverInterleave) {
  // Both keys name the same file, so error and debug blocks from every thread compete for that one
  // file.
  WriteLogSettings({"MGTseterrorlog=shared.log", "MGTdebuglog=shared.log"});
  SetMode(0, 1);
  constexpr int kThreads = 8;
  constexpr int kBlocksEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Long enough that one block takes many pages of the file.
      const std::string filler(3000, static_cast<char>('a' + t));
      for (int i = 0; i < kBlocksEach; ++i) {
        const std::string text = "thread " + std::to_string(t) + " block " + std::to_string(i) + " " + filler;
        if (i % 2 == 0) {
          ErrorStruct err{};
          SetError(&err, 1, 4000 + t, "data", text.c_str());
        } else {
          DebugLog(text.c_str());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> blocks = SplitBlocks(ReadFile(TempFolder() / "shared.log"));
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kThreads * kBlocksEach));
  std::vector<int> seen(kThreads, 0);
  for (const std::string& block : blocks) {
    const std::vector<std::string> lines = SplitLines(block);
    // An error block has 7 lines and a debug block has 3: the stamp, the text and the closing
    // line.
    ASSERT_TRUE(lines.size() == 7 || lines.size() == 3) << block.substr(0, 200);
    const bool error_block = lines.size() == 7;
    EXPECT_TRUE(lines[0].ends_with(error_block ? "(SE)" : "(DB)"));
    // "thread T block I " and 3000 times the thread's letter.
    const std::string& text = lines[error_block ? 5 : 1];
    ASSERT_TRUE(text.starts_with("thread ")) << text.substr(0, 40);
    // Thread numbers stay below 8, so the single character after "thread " is the whole number.
    const int t = text[7] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << text.substr(0, 40);
    // The filler is the last space-separated word, and it must be 3000 copies of that thread's
    // letter.
    const std::string filler = text.substr(text.rfind(' ') + 1);
    EXPECT_EQ(filler, std::string(3000, static_cast<char>('a' + t)));
    if (error_block) {
      EXPECT_EQ(lines[1], "Error Type = 1, Error Code = " + std::to_string(4000 + t));
    }
    EXPECT_EQ(lines.back(), kClosing);
    ++seen[t];
  }
  // Every thread's 40 blocks must each be found exactly once.
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], kBlocksEach);
}

}  // namespace
}  // namespace cobbrel_testing
