/*
 * Checks that CSectionReader loads the lines of one section of a script file, without comments,
 * and that a cursor moves over them with First, Next and Prev.
 */
#include "common/section_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_root.h"

namespace {

class CSectionReaderTest : public ::testing::Test {
 protected:
  CSectionReaderTest() {
    std::filesystem::create_directories(root.path() / "drives" / "c" / "scripts");
    std::ofstream(root.path() / "drives" / "c" / "scripts" / "update.tsp")
        << "[Version]\r\nNumber=3\r\n"
        << "[Script]\r\nA=1\r\n;commented out\r\nB=2\r\n"
        << "Path=abc ; comment\r\nDir=C:\\dir\\ ;note\r\nRB\r\n"
        << "[Empty]\r\n";
  }

  tolmira::testing::TempRoot root;
  CSectionReader reader;
  static constexpr const wchar_t* kFile = L"C:\\scripts\\update.tsp";
};

TEST_F(CSectionReaderTest, KeepsTheSectionsLinesWithoutComments) {
  // Section names match in any case, but GetSection gives back the name as it was passed.
  EXPECT_EQ(reader.Read(kFile, L"script"), 1);
  EXPECT_EQ(reader.GetCount(), 5);
  EXPECT_EQ(reader.GetSection(), L"script");
  EXPECT_EQ(reader.GetFile(), kFile);

  struct Line {
    std::wstring_view text;
    std::wstring_view key;
    const wchar_t* value;
  };
  const Line lines[] = {
      {L"A=1", L"A", L"1"},
      {L"B=2", L"B", L"2"},
      {L"Path=abc ; comment", L"Path", L"abc"},
      {L"Dir=C:\\dir\\ ;note", L"Dir", L"C:\\dir"},
      {L"RB", L"RB", nullptr},
  };
  ASSERT_EQ(reader.First(), 1);
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    EXPECT_EQ(reader.GetCursor(), static_cast<int>(i));
    EXPECT_EQ(std::wstring_view(reader.GetCurrent()), lines[i].text);
    EXPECT_EQ(std::wstring_view(reader.GetCurrentKey()), lines[i].key);
    if (lines[i].value == nullptr) {
      EXPECT_EQ(reader.GetCurrentValue(), nullptr);
    } else {
      EXPECT_EQ(std::wstring_view(reader.GetCurrentValue()), lines[i].value);
    }
    // Next returns 0 on the last line and leaves the cursor there, at index 4.
    EXPECT_EQ(reader.Next(), i + 1 < std::size(lines) ? 1 : 0);
  }
  EXPECT_EQ(reader.GetCursor(), 4);
  EXPECT_EQ(std::wstring_view(reader.GetCurrent()), L"RB");
}

TEST_F(CSectionReaderTest, WalksBackwardsToTheFirstLine) {
  reader.Read(kFile, L"Script");
  while (reader.Next() == 1) {}
  int steps = 0;
  while (reader.Prev() == 1) ++steps;
  // Prev steps from index 4 back to 0 and then returns 0.
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(reader.GetCursor(), 0);
  EXPECT_EQ(std::wstring_view(reader.GetCurrent()), L"A=1");
}

TEST_F(CSectionReaderTest, AMissingOrEmptySectionReadsAsNoLines) {
  // A missing section, an empty section and a missing file all read successfully as zero lines;
  // with no lines, every move returns 0 and GetCurrent is null.
  for (const auto* section : {L"Missing", L"Empty"}) {
    EXPECT_EQ(reader.Read(kFile, section), 1);
    EXPECT_EQ(reader.GetCount(), 0);
    EXPECT_EQ(reader.GetCurrent(), nullptr);
    EXPECT_EQ(reader.First(), 0);
    EXPECT_EQ(reader.Next(), 0);
    EXPECT_EQ(reader.Prev(), 0);
  }
  EXPECT_EQ(reader.Read(L"C:\\scripts\\missing.tsp", L"Script"), 1);
  EXPECT_EQ(reader.GetCount(), 0);
}

TEST_F(CSectionReaderTest, AnEmptyFileNameIsRefusedAndANewReadReplacesTheLines) {
  EXPECT_EQ(reader.Read(L"", L"Script"), 0);
  reader.Read(kFile, L"Script");
  reader.Next();
  // Reading again replaces the lines and moves the cursor back to 0, even after Next had moved it.
  reader.Read(kFile, L"Version");
  EXPECT_EQ(reader.GetCount(), 1);
  EXPECT_EQ(reader.GetCursor(), 0);
  EXPECT_EQ(std::wstring_view(reader.GetCurrent()), L"Number=3");
}

}  // namespace
