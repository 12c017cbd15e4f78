// Zembrel over the real filter library: entries of ticked exclusions left
// out of the output, and the type, code and text of every failure in the
// caller's 268-byte record.
#include "mgmt/filter/zembrel/zembrel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/mgmt/filter_library.h"
#include "testing/temp_root.h"

namespace {

namespace stdfs = std::filesystem;
using tarnwicke_testing::DataFolder;
using tarnwicke_testing::ReadBytes;
using tarnwicke_testing::RegistryFile;
using tarnwicke_testing::RegistryText;
using tarnwicke_testing::WriteBytes;

// The exclusion template (tests/data/Psnmp.tpl), for the input of the filter
// library's "exclusions" case: it keeps the vendor key, and its exclusions
// "Paint", "Defaults" and "Keys" together remove what that case removes.
const stdfs::path kTemplateFile = stdfs::path(ZEMBREL_TEST_DATA) / "Psnmp.tpl";

class ZembrelTest : public ::testing::Test {
 protected:
  ZembrelTest() {
    stdfs::copy_file(kTemplateFile, Path("Psnmp.tpl"));
    WriteBytes(Path("input.reg"), ReadBytes(DataFolder() / "exclusions" / "input.reg"));
  }

  std::string Path(std::string_view name) const { return (root_.path() / name).string(); }

  // The call as the console makes it: the names ended by a null pointer, or
  // a null list when nothing is ticked.
  int Filter(std::vector<const char*> names) {
    if (!names.empty()) names.push_back(nullptr);
    return Zembrel(Path("input.reg").c_str(), Path("output.reg").c_str(), Path("Psnmp.tpl").c_str(),
                   names.empty() ? nullptr : names.data(), 0, &result_);
  }

  std::wstring Output() const { return RegistryText(ReadBytes(Path("output.reg"))); }

  tolmira::testing::TempRoot root_;
  ZembrelResult result_{7, 7, "untouched"};
};

TEST_F(ZembrelTest, TheEntriesOfTickedExclusionsAreLeftOut) {
  const struct {
    std::vector<const char*> ticked;
    std::vector<std::wstring> kept;
    std::vector<std::wstring> left_out;
  } cases[] = {
      {{}, {L"\"Color\"=\"red\"", L"\"Shape\"", L"@=\"default of A\"", L"\"Gone\""}, {}},
      {{"Paint"}, {L"\"Size\"=dword:00000003", L"@=\"default of A\"", L"\"Gone\""}, {L"\"Color\"", L"\"Shape\""}},
      // Names are matched in any case; key paths only as the template spells them.
      {{"KEYS"}, {L"\"Color\"", L"Vendor\\BB]", L"Vendor\\C]"}, {L"\"Gone\"", L"\"AlsoGone\""}},
  };
  for (const auto& c : cases) {
    const std::string what = c.ticked.empty() ? "nothing ticked" : c.ticked.front();
    stdfs::remove(Path("output.reg"));
    ASSERT_EQ(Filter(c.ticked), 1) << what << ": " << result_.code;
    const std::wstring output = Output();
    for (const std::wstring& text : c.kept) EXPECT_NE(output.find(text), std::wstring::npos) << what;
    for (const std::wstring& text : c.left_out) EXPECT_EQ(output.find(text), std::wstring::npos) << what;
    EXPECT_EQ(result_.code, 7) << "a success leaves the record as it was";
  }
  ASSERT_EQ(Filter({"Paint", "Defaults", "Keys"}), 1);
  EXPECT_EQ(ReadBytes(Path("output.reg")), ReadBytes(DataFolder() / "exclusions" / "expected.reg"));
}

// The console's copy of a package already holds the input file where the
// output goes, and a failed step may call the filter again on the same copy:
// each run replaces the output, never adds to it.
TEST_F(ZembrelTest, TheOutputReplacesWhatTheFileHeld) {
  const std::string expected = ReadBytes(DataFolder() / "exclusions" / "expected.reg");
  WriteBytes(Path("output.reg"), ReadBytes(Path("input.reg")));
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(Filter({"Paint", "Defaults", "Keys"}), 1) << run;
    EXPECT_EQ(ReadBytes(Path("output.reg")), expected) << run;
  }
}

TEST_F(ZembrelTest, AnInputWithoutItsHeaderIsMended) {
  WriteBytes(Path("Psnmp.tpl"), ReadBytes(DataFolder() / "header_mending" / "template.tpl"));
  WriteBytes(Path("input.reg"), ReadBytes(DataFolder() / "header_mending" / "input.reg"));
  ASSERT_EQ(Filter({}), 1);
  EXPECT_EQ(ReadBytes(Path("output.reg")), ReadBytes(DataFolder() / "header_mending" / "expected.reg"));
}

TEST_F(ZembrelTest, EachFailureFillsTheRecordWithItsTypeAndCode) {
  const std::string eight_bit = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n\"Mode\"=\"1\"\r\n";
  const std::string large_section = RegistryFile(L"[HKEY_LOCAL_MACHINE\\Software\\Vendor\\A]\n\"Size\"=\"" +
                                                 std::wstring(6000, L'x') + L"\"\n");
  const std::string input = ReadBytes(Path("input.reg"));
  // The section buffer of the filter comes from MGT.INI in the Windows
  // directory when no repository is named.
  const auto small_buffer = [&] {
    stdfs::create_directories(root_.path() / "etc");
    WriteBytes(root_.path() / "etc" / "MGT.INI", "[Misc]\r\nTarnwickeBufferSize=5000\r\n");
  };
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::vector<const char*> ticked;
    int code;
  } cases[] = {
      {"input missing", [&] { stdfs::remove(Path("input.reg")); }, {}, 4801},
      {"input of 8-bit text", [&] { WriteBytes(Path("input.reg"), eight_bit); }, {}, 4802},
      {"input without header, read-only",
       [&] {
         WriteBytes(Path("input.reg"), input.substr(2));
         stdfs::permissions(Path("input.reg"), stdfs::perms::owner_read);
       },
       {}, 4803},
      {"input section beyond the buffer",
       [&] {
         small_buffer();
         WriteBytes(Path("input.reg"), large_section);
       },
       {}, 4804},
      {"template missing", [&] { stdfs::remove(Path("Psnmp.tpl")); }, {}, 4805},
      {"template section beyond the buffer",
       [&] {
         small_buffer();
         WriteBytes(Path("Psnmp.tpl"), large_section);
       },
       {}, 4806},
      {"output is a folder", [&] { stdfs::create_directory(Path("output.reg")); }, {}, 4807},
      {"a name the template does not list", [] {}, {"Paint", "Unknown"}, 4808},
      {"template of 8-bit text", [&] { WriteBytes(Path("Psnmp.tpl"), eight_bit); }, {}, 4899},
  };
  for (const auto& c : cases) {
    for (const char* file : {"input.reg", "output.reg", "Psnmp.tpl", "etc/MGT.INI"}) stdfs::remove_all(Path(file));
    WriteBytes(Path("input.reg"), input);
    stdfs::copy_file(kTemplateFile, Path("Psnmp.tpl"));
    c.arrange();
    result_ = {};
    EXPECT_EQ(Filter(c.ticked), 0) << c.what;
    EXPECT_EQ(result_.type, 1) << c.what;
    EXPECT_EQ(result_.code, c.code) << c.what;
    EXPECT_EQ(std::string(result_.text).rfind("FilterRegistryFile: ", 0), 0u) << c.what << ": " << result_.text;
  }
}

TEST_F(ZembrelTest, AMissingFilterLibraryIsReported) {
  const char* const none[] = {nullptr};
  EXPECT_EQ(tolmira::zembrel::ZembrelWith(root_.path() / "missing" / "libTarnwicke.so", Path("input.reg").c_str(),
                                          Path("output.reg").c_str(), Path("Psnmp.tpl").c_str(), none, &result_),
            0);
  EXPECT_EQ(result_.type, 1);
  EXPECT_EQ(result_.code, 4800);
  EXPECT_STREQ(result_.text, "FilterRegistryFile: Tarnwicke.dll Missing");
  EXPECT_FALSE(stdfs::exists(Path("output.reg")));
}

TEST_F(ZembrelTest, MissingArgumentsAreFailuresNotCrashes) {
  EXPECT_EQ(Zembrel(nullptr, Path("output.reg").c_str(), Path("Psnmp.tpl").c_str(), nullptr, 0, &result_), 0);
  EXPECT_EQ(result_.code, 4801);
  EXPECT_EQ(Zembrel(Path("input.reg").c_str(), Path("output.reg").c_str(), nullptr, nullptr, 0, &result_), 0);
  EXPECT_EQ(result_.code, 4805);
  // Without a record the outcome is still returned.
  EXPECT_EQ(Zembrel(Path("missing.reg").c_str(), Path("output.reg").c_str(), Path("Psnmp.tpl").c_str(), nullptr, 0,
                    nullptr),
            0);
}

}  // namespace
