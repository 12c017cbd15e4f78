// The importer's configuration file: connection settings, input sections
// and their actions, and the defaults that stay when no database answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "services/importer/FileImporter.h"
#include "testing/temp_root.h"

namespace {

// Checks how FileImporter reads its configuration file when no database answers. [setup] Type
// gives the database type, each [input] value names sections by kind, and each section's name and
// action give one entry. An unknown engine keeps the poll defaults and leaves the run bits
// untouched. WriteConfig writes the text in binary mode, so the \r\n endings reach the reader
// unchanged. EntriesOf flattens Entries into kind, file name and action bits, and checks on the
// way that each entry's kind matches its key.
std::wstring WriteConfig(const std::filesystem::path& folder, const std::string& text) {
  const std::filesystem::path file = folder / "import.ini";
  std::ofstream(file, std::ios::binary) << text;
  return file.wstring();
}

std::map<int, std::pair<std::wstring, std::uint32_t>> EntriesOf(const FileImporter& importer) {
  std::map<int, std::pair<std::wstring, std::uint32_t>> entries;
  for (const auto& [kind, entry] : importer.Entries()) {
    EXPECT_EQ(entry.kind, kind);
    entries[kind] = {entry.fileName, entry.actions};
  }
  return entries;
}

class ImporterConfigurationTest : public ::testing::Test {
 protected:
  tolmira::testing::TempRoot m_root;
  bool m_cleared = false;
};

}  // namespace

TEST_F(ImporterConfigurationTest, ReadsInputSectionsKindsAndActions) {
  const std::wstring path = WriteConfig(m_root.path(),
                                        "[setup]\r\nType=nosuchengine\r\n"
                                        "[input]\r\n"
                                        "first=swpkg\r\n"
                                        "second=DefImage,DEFSWPKG\r\n"
                                        "third=extra1,extra2\r\n"
                                        "novalue\r\n"
                                        "empty=\r\n"
                                        "[SWPKG]\r\nname=Swpkg.txt\r\naction=Import,VERIFY\r\n"
                                        "[DEFIMAGE]\r\nname=Defimage.txt\r\naction=import, verify\r\n"
                                        "[DEFSWPKG]\r\nname=Defswpkg.txt\r\naction=verify,unknown\r\n"
                                        "[EXTRA1]\r\nname=one.txt\r\naction=import\r\n"
                                        "[EXTRA2]\r\nname=two.txt\r\naction=verify\r\n");
  FileImporter importer(m_cleared);
  ASSERT_TRUE(importer.ReadConfiguration(path));
  EXPECT_EQ(GetConfigPath(), path);

  const std::map<int, std::pair<std::wstring, std::uint32_t>> expected = {
      {INPUT_OTHER, {L"one.txt", kImportActionImport}},  // the first section of a kind counts
      {INPUT_DEFIMAGE, {L"Defimage.txt", kImportActionImport}},  // " verify" is not a known word
      {INPUT_DEFSWPKG, {L"Defswpkg.txt", kImportActionVerify}},
      {INPUT_SWPKG, {L"Swpkg.txt", kImportActionImport | kImportActionVerify}},
  };
  EXPECT_EQ(EntriesOf(importer), expected);

  // No database answered, so the poll settings are the defaults.
  EXPECT_EQ(importer.DatabaseType(), DBTYPE_UNKNOWN);
  EXPECT_EQ(importer.PollInterval(), 10);
  EXPECT_TRUE(importer.PollingOn());
  EXPECT_EQ(importer.ImportDirectory(), L"");
  EXPECT_FALSE(m_cleared);
}

TEST_F(ImporterConfigurationTest, DatabaseTypeWords) {
  const std::pair<const char*, DBTYPE> cases[] = {
      {"access", DBTYPE_ACCESS}, {"MSSQL", DBTYPE_SQLSERVER},     {"Oracle", DBTYPE_ORACLE},
      {"sybase", DBTYPE_SYBASE}, {"SQLite", DBTYPE_SQLITE},       {"postgresql", DBTYPE_POSTGRESQL},
      {"sql", DBTYPE_UNKNOWN},   {"", DBTYPE_UNKNOWN},
  };
  for (const auto& [word, type] : cases) {
    FileImporter importer(m_cleared);
    ASSERT_TRUE(importer.ReadConfiguration(WriteConfig(m_root.path(), std::string("[setup]\nType=") + word + "\n")));
    EXPECT_EQ(importer.DatabaseType(), type) << word;
  }
}

TEST_F(ImporterConfigurationTest, PathThatCannotBeStoredLeavesDefaults) {
  const std::wstring stored = WriteConfig(m_root.path(), "[setup]\nType=sqlite\n[input]\na=SWPKG\n[SWPKG]\nname=s\n");
  FileImporter first(m_cleared);
  ASSERT_TRUE(first.ReadConfiguration(stored));

  for (const std::wstring& path : {std::wstring(), std::wstring(260, L'x')}) {
    FileImporter importer(m_cleared);
    EXPECT_TRUE(importer.ReadConfiguration(path));
    EXPECT_TRUE(importer.Entries().empty());
    EXPECT_EQ(importer.DatabaseType(), DBTYPE_UNKNOWN);
    EXPECT_EQ(GetConfigPath(), stored);
  }
}
