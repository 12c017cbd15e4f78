// Merging REGEDIT4 text into the terminal's registry, and exporting it back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "terminal/agent/terminal/terminal_registry.h"
#include "terminal/agent/terminal/terminal_registry_import.h"
#include "testing/temp_root.h"

namespace {

namespace reg = tolmira::registry;

// Each value form REGEDIT4 knows is merged once and read back through the platform registry; the
// hex(7) value is merged here but not read back.
TEST(RegistryImport, ValuesOfEveryFormRoundTrip) {
  tolmira::testing::TempRoot root;
  // In the file text a backslash or a quote inside a string is escaped with a backslash, and the
  // Blob line goes on after a trailing backslash onto an indented line.
  const std::string file =
      "REGEDIT4\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Site]\r\n"
      "@=\"default\"\r\n"
      "\"Path\"=\"C:\\\\Program Files\\\\\\\"x\\\"\"\r\n"
      "\"Count\"=dword:0000001a\r\n"
      "\"Blob\"=hex:01,02,\\\r\n  ff\r\n"
      "\"List\"=hex(7):6f,00,6e,00,65,00,00,00,00,00,00,00,00,00,00,00\r\n"
      "\r\n[HKEY_LOCAL_MACHINE\\Software\\Site\\Sub]\r\n\"Gone\"=\"soon\"\r\n";
  // The second argument is false, so keys under any root the merge knows are allowed.
  ASSERT_EQ(ImportRegedit4(file, false), ERROR_SUCCESS);

  std::wstring text;
  // An empty value name reads the value the file wrote as @.
  EXPECT_EQ(reg::read_string(reg::HKEY_LOCAL_MACHINE, L"Software\\Site", L"", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"default");
  EXPECT_EQ(reg::read_string(reg::HKEY_LOCAL_MACHINE, L"Software\\Site", L"Path", text), ERROR_SUCCESS);
  // The file's escapes are undone: C:\\Program Files\\\"x\" in the file becomes C:\Program
  // Files\"x".
  EXPECT_EQ(text, L"C:\\Program Files\\\"x\"");
  DWORD number = 0;
  EXPECT_EQ(reg::read_dword(reg::HKEY_LOCAL_MACHINE, L"Software\\Site", L"Count", number), ERROR_SUCCESS);
  // The dword digits are hexadecimal: 0000001a is 26.
  EXPECT_EQ(number, 26u);
  reg::Key key;
  ASSERT_EQ(key.open(reg::Key(reg::HKEY_LOCAL_MACHINE), L"Software\\Site"), ERROR_SUCCESS);
  std::vector<BYTE> blob;
  EXPECT_EQ(key.query_binary(L"Blob", blob), ERROR_SUCCESS);
  // The continued line is joined to the first, so "01,02," and "ff" give three bytes.
  EXPECT_EQ(blob, (std::vector<BYTE>{1, 2, 0xFF}));

  // The export gives the same text values back.
  std::string exported;
  // The export takes the key by its full root name.
  ASSERT_EQ(ExportTerminalKey(L"HKEY_LOCAL_MACHINE\\Software\\Site", exported), ERROR_SUCCESS);
  // The export escapes as the file did, so the line of the import is found in it unchanged.
  EXPECT_NE(exported.find("\"Path\"=\"C:\\\\Program Files\\\\\\\"x\\\"\""), std::string::npos);
  EXPECT_NE(exported.find("\"Count\"=dword:0000001a"), std::string::npos);

  // A value set to - is deleted, and a key name starting with - removes that key; no blank line is
  // needed after the header.
  ASSERT_EQ(ImportRegedit4("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Site]\r\n\"Count\"=-\r\n"
                           "[-HKEY_LOCAL_MACHINE\\Software\\Site\\Sub]\r\n",
                           false),
            ERROR_SUCCESS);
  // A deleted value reads as not found, like one never written.
  EXPECT_EQ(reg::read_dword(reg::HKEY_LOCAL_MACHINE, L"Software\\Site", L"Count", number), ERROR_FILE_NOT_FOUND);
  reg::Key sub;
  EXPECT_EQ(sub.open(reg::Key(reg::HKEY_LOCAL_MACHINE), L"Software\\Site\\Sub"), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryImport, BadFilesAreRefused) {
  tolmira::testing::TempRoot root;
  struct Case {
    const char* text;
    bool currentUserOnly;
    LONG expected;
  };
  // In order: no header at all, a wrong header, a value before any key, an unknown root, an
  // unclosed key bracket, a dword of fewer than eight digits, an unclosed string, bytes that are
  // not hexadecimal, a machine key when only the current user's keys are allowed, and such a key
  // of the current user.
  const Case cases[] = {
      {"", false, ERROR_BAD_FORMAT},
      {"Windows Registry Editor\r\n", false, ERROR_BAD_FORMAT},
      {"REGEDIT4\r\n\"Orphan\"=\"value\"\r\n", false, ERROR_BAD_FORMAT},
      {"REGEDIT4\r\n[HKEY_NOWHERE\\Key]\r\n", false, ERROR_BAD_FORMAT},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Key\r\n", false, ERROR_BAD_FORMAT},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Key]\r\n\"A\"=dword:12\r\n", false, ERROR_BAD_FORMAT},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Key]\r\n\"A\"=\"open\r\n", false, ERROR_BAD_FORMAT},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Key]\r\n\"A\"=hex:zz\r\n", false, ERROR_BAD_FORMAT},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Key]\r\n\"A\"=\"x\"\r\n", true, ERROR_ACCESS_DENIED},
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\Key]\r\n\"A\"=\"x\"\r\n", true, ERROR_SUCCESS},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportRegedit4(c.text, c.currentUserOnly), c.expected) << c.text;
}

// One binary value over nearly the largest file a merge takes, in lines of
// one byte each: joined as it is read, it takes a moment; joined by copying
// what came before at each line, as it once was, it would take hours and
// overrun the test's time limit.
TEST(RegistryImport, ALongValueIsJoinedInLinearTime) {
  tolmira::testing::TempRoot root;
  const std::string head = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Big]\r\n\"Blob\"=hex:";
  const std::string line = "5a,\\\r\n";
  // Subtracting one line leaves room for the last line: the six-byte lines fit in what the header
  // leaves, one is taken off, and the four-byte "5a\r\n" then ends two bytes short of that room at
  // most.
  const std::size_t lines = (kMaxRegistryFileSize - head.size()) / line.size() - 1;
  std::string file = head;
  file.reserve(kMaxRegistryFileSize);
  for (std::size_t i = 0; i < lines; ++i) file += line;
  file += "5a\r\n";
  ASSERT_LE(file.size(), kMaxRegistryFileSize);
  ASSERT_EQ(ImportRegedit4(file, false), ERROR_SUCCESS);

  reg::Key key;
  ASSERT_EQ(key.open(reg::Key(reg::HKEY_LOCAL_MACHINE), L"Software\\Big"), ERROR_SUCCESS);
  std::vector<BYTE> blob;
  EXPECT_EQ(key.query_binary(L"Blob", blob), ERROR_SUCCESS);
  // Each continued line holds one byte, and the last line one more.
  EXPECT_EQ(blob.size(), lines + 1);
}

// A file of nearly the largest size a merge takes, of many short values,
// merges as one write of the hive.
TEST(RegistryImport, AFileOfManyValuesIsOneWrite) {
  tolmira::testing::TempRoot root;
  std::string file = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Many]\r\n";
  std::size_t values = 0;
  // Each round appends the line made in the round before, then makes the next one; the loop stops
  // when that next line would not fit, so it is made but never added, and the last value in the
  // file is v(values - 2).
  for (std::string line; file.size() + line.size() <= kMaxRegistryFileSize; ++values) {
    file += line;
    line = "\"v" + std::to_string(values) + "\"=dword:0000002a\r\n";
  }
  // The generation of the hive's change stamp counts its writes, so one more means the whole file
  // went in one write.
  const auto before = reg::change_stamp(reg::HKEY_LOCAL_MACHINE).generation;
  ASSERT_EQ(ImportRegedit4(file, false), ERROR_SUCCESS);
  EXPECT_EQ(reg::change_stamp(reg::HKEY_LOCAL_MACHINE).generation, before + 1);

  DWORD number = 0;
  EXPECT_EQ(reg::read_dword(reg::HKEY_LOCAL_MACHINE, L"Software\\Many", L"v" + std::to_wstring(values - 2), number),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 42u);
}

// A bad line anywhere, or a key outside the allowed root after good lines,
// leaves the registry as it was: nothing of the file is merged.
TEST(RegistryImport, AFailingFileMergesNothing) {
  tolmira::testing::TempRoot root;
  // The file's first key removes this value's key, so the value shows whether any of the file was
  // applied.
  ASSERT_EQ(reg::write_string(reg::HKEY_CURRENT_USER, L"Software\\Site", L"Name", L"before"), ERROR_SUCCESS);
  const std::string good = "REGEDIT4\r\n[-HKEY_CURRENT_USER\\Software\\Site]\r\n"
                           "[HKEY_CURRENT_USER\\Software\\New]\r\n\"A\"=\"1\"\r\n";
  struct Case {
    std::string rest;
    bool currentUserOnly;
    LONG expected;
  };
  // First a dword of one digit after the good lines; then, with only the current user allowed, a
  // machine key after them.
  const Case cases[] = {
      {"\"B\"=dword:1\r\n\"C\"=\"3\"\r\n", false, ERROR_BAD_FORMAT},
      {"[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"D\"=\"4\"\r\n", true, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    // The good lines come first in both cases, so refusing on a later line must also undo what
    // they would have done.
    EXPECT_EQ(ImportRegedit4(good + c.rest, c.currentUserOnly), c.expected) << c.rest;
    std::wstring text;
    EXPECT_EQ(reg::read_string(reg::HKEY_CURRENT_USER, L"Software\\Site", L"Name", text), ERROR_SUCCESS);
    EXPECT_EQ(text, L"before");
    reg::Key key;
    // The key the good lines would have made must not exist.
    EXPECT_EQ(key.open(reg::Key(reg::HKEY_CURRENT_USER), L"Software\\New"), ERROR_FILE_NOT_FOUND);
  }
}

TEST(RegistryImport, AFileBeyondTheLimitIsRefusedWhole) {
  tolmira::testing::TempRoot root;
  std::string file = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Big]\r\n\"A\"=\"x\"\r\n";
  // The file is padded with ';' to one byte over the limit; its size alone is refused, with a code
  // of its own, and none of it is merged.
  file.resize(kMaxRegistryFileSize + 1, ';');
  EXPECT_EQ(ImportRegedit4(file, false), kRegistryFileTooLarge);
  reg::Key key;
  EXPECT_EQ(key.open(reg::Key(reg::HKEY_LOCAL_MACHINE), L"Software\\Big"), ERROR_FILE_NOT_FOUND);
}

}  // namespace
