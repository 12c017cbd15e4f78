/*
 * Reads the version record back from a built sample library and from damaged copies of it, then
 * checks the record parser and the dotted-number parser case by case against whether each input is
 * accepted.
 */
#include "platform/version/version_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::version {
namespace {

// Reads the whole file byte for byte, with no newline translation.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(VersionInfo, TheRecordOfABuiltLibraryIsReadBack) {
  const VersionResult result = read_version_info(VERSION_SAMPLE_FILE);
  ASSERT_EQ(result.status, VersionStatus::ok);
  const VersionInfo& info = result.info;
  EXPECT_EQ(info.file_version, (VersionNumber{3, 0, 2, 17}));
  EXPECT_EQ(info.file_version.most_significant(), 0x00030000u);
  EXPECT_EQ(info.file_version.least_significant(), 0x00020011u);
  EXPECT_EQ(info.product_version, (VersionNumber{3, 2, 0, 0}));

  const std::wstring block = L"\\StringFileInfo\\040904B0\\";
  EXPECT_EQ(info.query_value(block + L"CompanyName"), L"Sample Company");
  EXPECT_EQ(info.query_value(block + L"LegalCopyright"), L"Copyright (C) Sample Company");
  EXPECT_EQ(info.query_value(block + L"FileDescription"), L"Version sample \"quoted\" C:\\dir");
  EXPECT_EQ(info.query_value(block + L"ProductName"), L"Tolmira");
  EXPECT_EQ(info.query_value(block + L"FileVersion"), L"3.0.2.17");
  // The block path and the name both match without regard to case.
  EXPECT_EQ(info.query_value(L"\\stringfileinfo\\040904b0\\internalname"), L"version_sample");
  EXPECT_EQ(info.query_value(block + L"Comments"), std::nullopt);
  // Only the one block kStringBlock exists, so another language code finds nothing.
  EXPECT_EQ(info.query_value(L"\\StringFileInfo\\040704B0\\CompanyName"), std::nullopt);
  EXPECT_EQ(info.query_value(L"CompanyName"), std::nullopt);
}

TEST(VersionInfo, FilesWithoutAReadableRecordGiveTheirStatus) {
  testing::TempRoot root;
  const std::string sample = read_bytes(VERSION_SAMPLE_FILE);
  ASSERT_GT(sample.size(), 64u);
  std::string far_headers = sample;
  // Eight 0x7f bytes make the section header offset point far past the end of the file.
  far_headers.replace(0x28, 8, std::string(8, '\x7f'));  // e_shoff of a 64-bit file

  struct Case {
    const char* name;
    std::optional<std::string> content;  // nothing: no such file
    VersionStatus status;
  };
  // The missing file and the non-ELF contents get their own statuses; every cut or corrupted copy
  // of the sample is unreadable rather than not_available.
  const Case cases[] = {
      {"missing", std::nullopt, VersionStatus::file_not_found},
      {"empty", "", VersionStatus::not_available},
      {"text", "not a program at all\n", VersionStatus::not_available},
      {"header_only", sample.substr(0, 16), VersionStatus::unreadable},
      {"truncated", sample.substr(0, 64), VersionStatus::unreadable},
      {"cut_in_half", sample.substr(0, sample.size() / 2), VersionStatus::unreadable},
      {"far_headers", far_headers, VersionStatus::unreadable},
  };
  for (const Case& c : cases) {
    const auto path = root.path() / c.name;
    // The missing case writes nothing, so its path never exists.
    if (c.content) write_bytes(path, *c.content);
    EXPECT_EQ(read_version_info(path).status, c.status) << c.name;
  }
  // A directory cannot be read as a file, so it counts as not found.
  EXPECT_EQ(read_version_info(root.path()).status, VersionStatus::file_not_found);
  // An ELF file without the record section is not_available, not unreadable.
  EXPECT_EQ(read_version_info(NO_RECORD_FILE).status, VersionStatus::not_available);
}

TEST(VersionRecord, OnlyWellFormedRecordsAreAccepted) {
  const std::string header = "TolmiraVersionRecord 1\n";
  const std::string versions = "FileVersion=1.2.3.4\nProductVersion=5.6.7.8\n";
  struct Case {
    std::string record;
    bool accepted;
  };
  // The record is cut at the first NUL, so bytes after it are never parsed; names compare without
  // regard to case, so fileversion repeats FileVersion; every line, the last one too, must end in
  // LF.
  const Case cases[] = {
      {header + versions, true},
      {header + versions + "CompanyName=A=B\n", true},
      {header + versions + std::string(1, '\0') + "garbage", true},
      {versions, false},
      {header, false},
      {header + "FileVersion=1.2.3.4\n", false},
      {header + "FileVersion=1.2.3\nProductVersion=5.6.7.8\n", false},
      {header + "FileVersion=1.2.3.65536\nProductVersion=5.6.7.8\n", false},
      {header + "FileVersion=1.2..4\nProductVersion=5.6.7.8\n", false},
      {header + versions + "NoEquals\n", false},
      {header + versions + "=value\n", false},
      {header + versions + "fileversion=9.9.9.9\n", false},
      {header + versions + "Unterminated=x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_version_record(c.record).has_value(), c.accepted) << c.record;
  }
  // The value starts after the first =, so later = signs stay in the text.
  const auto info = parse_version_record(header + versions + "CompanyName=A=B\n");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->string_value(L"companyname"), L"A=B");
  EXPECT_EQ(info->product_version, (VersionNumber{5, 6, 7, 8}));
}

TEST(VersionNumber, ParsesFourDottedParts) {
  struct Case {
    std::wstring_view text;
    std::optional<VersionNumber> number;
  };
  // Each part takes at most five digits and at most 65535, so 100000 fails on length; a minus sign
  // is not a digit.
  const Case cases[] = {
      {L"3.0.2.0", VersionNumber{3, 0, 2, 0}},
      {L"65535.0.0.1", VersionNumber{65535, 0, 0, 1}},
      {L"3.0.2", std::nullopt},
      {L"3.0.2.0.1", std::nullopt},
      {L"3.0.x.0", std::nullopt},
      {L"3.0.-2.0", std::nullopt},
      {L"", std::nullopt},
      {L"100000.0.0.0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionNumber::parse(c.text), c.number) << text::narrow(c.text);
  }
}

}  // namespace
}  // namespace tolmira::version
