// FilterRegistryFile against the real filter library, loaded at run time:
// filters with named exclusions, and the code, record text and error-log
// text of every failure, driven through the library with small files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mgmt/filter/FileHeader.h"
#include "testing/mgmt/filter_library.h"
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/config/ExclusionList.h"
#include "mgmt/snmp/config/FilterRegistryFile.h"
#include "testing/snmp/cobbrel_fixture.h"

namespace {

namespace stdfs = std::filesystem;
using cobbrel_testing::ReadFile;
using cobbrel_testing::WriteFile;
using tarnwicke_testing::DataFolder;
using tarnwicke_testing::RegistryFile;

// These are the paths as the code under test sees them. The files land in RepositoryFolder(), as
// the reads through Repository() show.
constexpr const char* kInput = "C:\\Repository\\input.reg";
constexpr const char* kOutput = "C:\\Repository\\output.reg";
constexpr const char* kTemplateName = "filter.tpl";

// The template for the input of the library's "exclusions" case: it keeps
// the whole vendor key, and its exclusions remove what that case's list of
// removals does, so the output is that case's expected file.
const std::wstring kTemplate =
    L"[KeywordSections]\n"
    L"\"Keep-SectionSubsection\"=\"\"\n"
    L"\"AvailableExclusions\"=\"\"\n"
    L"\n"
    L"[Keep-SectionSubsection]\n"
    L"\"Vendor\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Vendor\"\n"
    L"\n"
    L"[AvailableExclusions]\n"
    L"\"Paint\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\A\",\"Color\","
    L"\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\A\",\"Shape\"\n"
    L"\"Defaults\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\A\",\"@\","
    L"\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\A\",\"Missing\"\n"
    // Key B with its subkeys; a differently spelt key C, which stays; and a
    // last item without a partner, which would remove key C if it were used.
    L"\"Keys\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\B\",\"\","
    L"\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\C\",\"\",\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\C\"\n"
    L"\"Huge\"=multi_sz:\"" + std::wstring(2000, L'x') + L"\"\n";

// The record text of each code; the error log has the same text, but for a
// missing input.
const std::map<int, std::string> kRecordTexts = {
    {4800, "FilterRegistryFile: Tarnwicke.dll Missing"},
    {4801, "FilterRegistryFile: Input Reg File Not Found"},
    {4802, "FilterRegistryFile: Could Not Read Input Reg File"},
    {4803, "FilterRegistryFile: Could Not Write Input Reg File"},
    {4804, "FilterRegistryFile: Out Of Buffer Memory (Input File)"},
    {4805, "FilterRegistryFile: Template File Not Found"},
    {4806, "FilterRegistryFile: Out Of Buffer Memory (Template)"},
    {4807, "FilterRegistryFile: Could Not Write Output Reg File"},
    {4808, "FilterRegistryFile: Unknown exclusion value specified"},
    {4899, "FilterRegistryFile: An Unknown Error Occured During Filtering Of The Registry File"},
};
// Only code 4801 has a log text that differs from its record text.
constexpr const char* kInputNotFoundLogText = "FilterRegistryFile: In Reg File Not Found";

// Every test starts with file-mode error logging to errors.log, the template above saved as
// filter.tpl, and the "exclusions" case's input.reg in the repository.
class FilterRegistryFileTest : public cobbrel_testing::CobbrelTest {
 protected:
  FilterRegistryFileTest() {
    SetMode(0, 1);
    WriteLogSettings({"MGTseterrorlog=errors.log"});
    WriteRepository(kTemplateName, RegistryFile(kTemplate));
    CopyCase("exclusions", "input.reg", "input.reg");
  }

  stdfs::path Repository(std::string_view file) const { return RepositoryFolder() / file; }
  void WriteRepository(std::string_view file, std::string_view bytes) const { WriteFile(Repository(file), bytes); }
  void RemoveRepository(std::string_view file) const { stdfs::remove_all(Repository(file)); }
  // Removes write permission for owner, group and others, so any rewrite of the file fails.
  void MakeReadOnly(std::string_view file) const {
    stdfs::permissions(Repository(file),
                       stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write,
                       stdfs::perm_options::remove);
  }
  // A file of one of the filter library's cases, as `file` of the repository.
  void CopyCase(std::string_view folder, std::string_view name, std::string_view file) const {
    WriteRepository(file, ReadFile(DataFolder() / folder / name));
  }
  // Replaces MGT.INI with nothing but the TarnwickeBufferSize setting, which sets the filter's
  // section buffer.
  void SetBufferSize(std::string_view setting) const {
    WriteRepository("MGT.INI", "[Misc]\r\nTarnwickeBufferSize=" + std::string(setting) + "\r\n");
  }

  // The call with the names, ended by an empty name.
  int Filter(std::vector<const char*> names) {
    // An empty name ends the list. Filter({}) therefore passes a list that holds only this
    // terminator.
    names.push_back("");
    return FilterRegistryFile(kInput, kOutput, kTemplateName, names.data(), &init_, &err_);
  }

  // The record holds the code and its record text, and the last block of
  // the error log its log text.
  void ExpectReported(int code, const std::string& what) const {
    // at() throws for a code missing from the table, so only the listed codes can be expected.
    const std::string& record = kRecordTexts.at(code);
    const std::string log = code == 4801 ? kInputNotFoundLogText : record;
    EXPECT_EQ(err_.type, 1) << what;
    EXPECT_EQ(err_.code, code) << what;
    EXPECT_STREQ(err_.text, record.c_str()) << what;
    const std::vector<std::string> blocks = cobbrel_testing::SplitBlocks(ReadFile(TempFolder() / "errors.log"));
    ASSERT_FALSE(blocks.empty()) << what;
    const std::vector<std::string> lines = cobbrel_testing::SplitLines(blocks.back());
    // The seven lines are the stamp, the type line, the ErrData marker, the record text, the Debug
    // String marker, the log text and the closing line. The log text sits in the debug-data place.
    ASSERT_EQ(lines.size(), 7u) << what;
    EXPECT_EQ(lines[1], "Error Type = 1, Error Code = " + std::to_string(code)) << what;
    EXPECT_EQ(lines[3], record) << what;
    EXPECT_EQ(lines[5], log) << what;
  }

  // Filled with 7s and "untouched" so a test can see whether a call wrote the record.
  ErrorStruct err_{7, 7, "untouched"};
};

// The three exclusions together turn the case's input into its expected file. A success leaves the
// record as it was, and the current configuration path ends as the repository's MGT.INI.
TEST_F(FilterRegistryFileTest, RemovesWhatTheNamedExclusionsList) {
  ASSERT_EQ(Filter({"Paint", "Defaults", "Keys"}), 1);
  EXPECT_EQ(ReadFile(Repository("output.reg")), ReadFile(DataFolder() / "exclusions" / "expected.reg"));
  EXPECT_EQ(err_.code, 7) << "a success leaves the record as it was";
  EXPECT_EQ(CurrentConfigPath(), "C:\\Repository\\MGT.INI");
}

TEST_F(FilterRegistryFileTest, WithoutExclusionsWritesTheWholeResult) {
  // The library's "default_values" case, whose template lists no exclusions:
  // names after an empty one are never looked up.
  CopyCase("default_values", "template.tpl", kTemplateName);
  CopyCase("default_values", "input.reg", "input.reg");
  const std::string expected = ReadFile(DataFolder() / "default_values" / "expected.reg");
  const char* const empty_first[] = {"", "Unknown", nullptr};
  const char* const null_ended[] = {nullptr};
  // An empty first name, a null first entry and a null list all mean no exclusions. The output is
  // removed each round so that every pass must write it anew.
  for (const char* const* names : {empty_first, null_ended, static_cast<const char* const*>(nullptr)}) {
    stdfs::remove(Repository("output.reg"));
    ASSERT_EQ(FilterRegistryFile(kInput, kOutput, kTemplateName, names, &init_, &err_), 1);
    EXPECT_EQ(ReadFile(Repository("output.reg")), expected);
  }
}

// An unknown name fails after the header has been written, so the output holds only kFileHeader.
TEST_F(FilterRegistryFileTest, AnUnknownExclusionLeavesOnlyTheHeader) {
  EXPECT_EQ(Filter({"Paint", "Unknown", "Keys"}), 0);
  ExpectReported(4808, "unknown exclusion");
  EXPECT_EQ(ReadFile(Repository("output.reg")), std::string(kFileHeader));
}

// `arrange` breaks the freshly built setup for one case. `names` goes through Filter, which adds
// the terminator, and `code` is the code that case must report.
struct FailureCase {
  const char* what;
  std::function<void()> arrange;
  std::vector<const char*> names;
  int code;
};

TEST_F(FilterRegistryFileTest, EachFailureOfTheFilterHasItsCode) {
  const std::string eight_bit = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n\"Mode\"=\"1\"\r\n";
  const std::wstring large_section = L"[HKEY_LOCAL_MACHINE\\Software\\Vendor\\A]\n\"Size\"=\"" +
                                     std::wstring(6000, L'x') + L"\"\n";
  const std::string input_bytes = ReadFile(DataFolder() / "exclusions" / "input.reg");
  // When the template and the input are both missing, the template's code 4805 is reported, not
  // the input's 4801.
  const std::vector<FailureCase> cases = {
      {"input missing", [&] { RemoveRepository("input.reg"); }, {}, 4801},
      {"input of one byte", [&] { WriteRepository("input.reg", "\xFF"); }, {}, 4802},
      {"input of 8-bit text", [&] { WriteRepository("input.reg", eight_bit); }, {}, 4802},
      {"input without header, read-only",
       [&] {
         // An input without its first two bytes that cannot be written reports 4803, the code for
         // failing to write the input.
         WriteRepository("input.reg", input_bytes.substr(2));
         MakeReadOnly("input.reg");
       },
       {}, 4803},
      {"input section beyond the buffer",
       [&] {
         // A buffer of 5000 against an input section of more than 6000 characters.
         SetBufferSize("5000");
         WriteRepository("input.reg", RegistryFile(large_section));
       },
       {}, 4804},
      {"template missing", [&] { RemoveRepository(kTemplateName); }, {}, 4805},
      {"template and input missing",
       [&] {
         RemoveRepository(kTemplateName);
         RemoveRepository("input.reg");
       },
       {}, 4805},
      {"template section beyond the buffer",
       [&] {
         // The same oversized section, this time in the template, reports 4806 instead of 4804.
         SetBufferSize("5000");
         WriteRepository(kTemplateName, RegistryFile(large_section));
       },
       {}, 4806},
      {"output is a folder", [&] { stdfs::create_directory(Repository("output.reg")); }, {}, 4807},
      {"an unknown exclusion", [] {}, {"Unknown"}, 4808},
      {"template of 8-bit text", [&] { WriteRepository(kTemplateName, eight_bit); }, {}, 4899},
      {"[KeywordSections] beyond the buffer",
       [&] {
         // A 128 buffer against a 130-character key in [KeywordSections] reports the general code
         // 4899 rather than 4806.
         SetBufferSize("128");
         WriteRepository(kTemplateName,
                         RegistryFile(L"[KeywordSections]\n\"" + std::wstring(130, L'k') + L"\"=\"\"\n"));
       },
       {}, 4899},
      {"an exclusion of 2000 characters", [] {}, {"Paint", "Huge"}, 4899},
  };
  // Each case rebuilds the starting files from scratch, so the damage one case leaves behind, such
  // as a folder standing in place of output.reg, is removed before the next case.
  for (const FailureCase& c : cases) {
    for (const char* file : {kTemplateName, "input.reg", "output.reg", "MGT.INI"}) RemoveRepository(file);
    WriteRepository(kTemplateName, RegistryFile(kTemplate));
    CopyCase("exclusions", "input.reg", "input.reg");
    c.arrange();
    // Cleared so that ExpectReported checks only what this case's call wrote.
    err_ = {};
    EXPECT_EQ(Filter(c.names), 0) << c.what;
    ExpectReported(c.code, c.what);
  }
}

// Only an explicit 5000 is smaller than the 6000-character section. No setting, a larger number,
// text, a negative number and a number too large for an int all let the section through.
TEST_F(FilterRegistryFileTest, TheSectionBufferComesFromMgtIni) {
  // An input section of 6000 characters against the setting.
  const struct {
    const char* setting;
    int result;
  } cases[] = {{nullptr, 1}, {"5000", 0}, {"7000", 1}, {"not a number", 1}, {"-5", 1}, {"99999999999", 1}};
  const std::wstring input = L"[HKEY_LOCAL_MACHINE\\Software\\Vendor\\A]\n\"Size\"=\"" +
                             std::wstring(6000, L'x') + L"\"\n";
  WriteRepository("input.reg", RegistryFile(input));
  for (const auto& c : cases) {
    const std::string what = c.setting != nullptr ? c.setting : "no setting";
    RemoveRepository("MGT.INI");
    if (c.setting != nullptr) SetBufferSize(c.setting);
    err_ = {};
    EXPECT_EQ(Filter({}), c.result) << what;
    if (c.result == 0) ExpectReported(4804, what);
  }
}

// FilterRegistryFileWith takes the library file as its first argument. A missing file, a file that
// is not a library, and a real library without the filter's entry points each report 4800 and
// write no output.
TEST_F(FilterRegistryFileTest, AMissingOrForeignLibraryIsReportedAsMissing) {
  // Every library of the build lies beside Cobbrel, so does the filter.
  EXPECT_TRUE(stdfs::exists(FilterLibraryFile()));
  const stdfs::path not_a_library = root_.path() / "libTarnwicke.so";
  WriteFile(not_a_library, "not a library");
  const struct {
    const char* what;
    stdfs::path file;
  } cases[] = {
      {"no such file", root_.path() / "missing" / "libTarnwicke.so"},
      {"not a library", not_a_library},
      {"a library without the entry points", FilterLibraryFile().parent_path() / "libtolmira_text.so"},
  };
  for (const auto& c : cases) {
    err_ = {};
    const char* const names[] = {""};
    EXPECT_EQ(FilterRegistryFileWith(c.file, kInput, kOutput, kTemplateName, names, &init_, &err_), 0) << c.what;
    ExpectReported(4800, c.what);
    EXPECT_FALSE(stdfs::exists(Repository("output.reg"))) << c.what;
  }
}

// ExclusionList splits a "name=value" line. Quotes around the name are dropped, so the name may
// hold '='. The items are the quoted strings after "multi_sz:", and text between them is skipped.
// A quote that never closes drops that item, as in "C. A name with an unclosed quote keeps it as
// written, and a value without the multi_sz: prefix gives no items.
TEST(ExclusionListTest, SplitsTheLineAndItsItems) {
  const struct {
    std::string_view name;
    std::string_view value;
    std::string line_name;
    std::string line_value;
    std::vector<std::string> items;
  } cases[] = {
      {"Plain", R"(multi_sz:"K\A","V")", "Plain", R"(multi_sz:"K\A","V")", {"K\\A", "V"}},
      {"\"Quoted=Name\"", R"(multi_sz:"K")", "Quoted=Name", R"(multi_sz:"K")", {"K"}},
      // A quote in the value closes the quote of the name.
      {"\"Odd", R"(multi_sz:"K")", "Odd=multi_sz:", "", {}},
      {"\"Unclosed", "multi_sz:", "\"Unclosed", "multi_sz:", {}},
      {"Empty pair", R"(multi_sz:"","K\P")", "Empty pair", R"(multi_sz:"","K\P")", {"", "K\\P"}},
      {"Between", R"(multi_sz: "A" junk "B" , "C)", "Between", R"(multi_sz: "A" junk "B" , "C)", {"A", "B"}},
      {"Bare", "multi_sz:", "Bare", "multi_sz:", {}},
      {"Short", "x", "Short", "x", {}},
      {"Equals", "a=b", "Equals", "a=b", {}},
  };
  for (const auto& c : cases) {
    const ExclusionList list("AvailableExclusions", c.name, c.value);
    EXPECT_EQ(list.Section(), "AvailableExclusions");
    EXPECT_EQ(list.Name(), c.line_name) << c.name;
    EXPECT_EQ(list.Value(), c.line_value) << c.name;
    EXPECT_EQ(list.Items(), c.items) << c.name;
  }
  // An ExclusionLine without '=' takes the whole text as its name and has an empty value.
  const ExclusionLine no_equals("S", "just a name");
  EXPECT_EQ(no_equals.Name(), "just a name");
  EXPECT_EQ(no_equals.Value(), "");
}

}  // namespace
