// Edits of a filter object's result between its creation and its release,
// and how the object ends.
#include <string>

#include "testing/mgmt/filter_library.h"
#include "platform/fs/paths/roots.h"

namespace tarnwicke_testing {
namespace {

using namespace std::string_literals;

// The keep section lists HKEY_LOCAL_MACHINE\Software, so every input entry below it reaches the
// result, and the edits start from all three.
const std::wstring kTemplate =
    L"[KeywordSections]\n"
    L"\"Keep-SectionSubsection\"=\"\"\n"
    L"\n"
    L"[Keep-SectionSubsection]\n"
    L"\"All\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\"\n";
const std::wstring kInput =
    L"[HKEY_LOCAL_MACHINE\\Software\\X]\n"
    L"\"Color\"=\"red\"\n"
    L"\n"
    L"[HKEY_LOCAL_MACHINE\\Software\\X\\Sub]\n"
    L"\"Deep\"=\"1\"\n"
    L"\n"
    L"[HKEY_LOCAL_MACHINE\\Software\\XY]\n"
    L"\"Sibling\"=\"1\"\n";

class FilterEditTest : public FilterTest {
 protected:
  void SetUp() override {
    WriteBytes(PathOf("template.tpl"), RegistryFile(kTemplate));
    WriteBytes(PathOf("input.reg"), RegistryFile(kInput));
    filter_ = Create("input.reg", "template.tpl", "output.reg");
    ASSERT_NE(filter_, nullptr);
  }

  // Releases the object and gives the output's sections and values.
  std::wstring Released() {
    filter_->Release();
    const std::wstring text = RegistryText(ReadBytes(PathOf("output.reg")));
    // This fixed first section ends in a blank line because the next header starts with one, and
    // cutting it off leaves the rest. When it is absent the whole text is returned, so the
    // comparison fails visibly.
    const std::wstring first_section = L"[HKEY_LOCAL_MACHINE\\ImageUpgrade]\r\n\"BuildVer\"=\r\n\r\n";
    const std::size_t at = text.find(first_section);
    return at == std::wstring::npos ? text : text.substr(at + first_section.size());
  }

  IFilterReg* filter_ = nullptr;
};

TEST_F(FilterEditTest, ReleaseWritesTheUneditedResultInKeyOrder) {
  // Key paths sort by code unit: X\Sub comes after XY, as '\' after 'Y'.
  EXPECT_EQ(Released(),
            L"[HKEY_LOCAL_MACHINE\\Software\\X]\r\n\"Color\"=\"red\"\r\n\r\n"
            L"[HKEY_LOCAL_MACHINE\\Software\\XY]\r\n\"Sibling\"=\"1\"\r\n\r\n"
            L"[HKEY_LOCAL_MACHINE\\Software\\X\\Sub]\r\n\"Deep\"=\"1\"\r\n");
}

// The upper-case spelling does not match the stored key, and a null path is ignored. Only the
// third call removes X and X\Sub; XY, which merely shares the text prefix, stays.
TEST_F(FilterEditTest, RemoveKeyTakesTheKeyAndTheKeysBelowItExactly) {
  filter_->RemoveKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\X");
  filter_->RemoveKey(nullptr);
  filter_->RemoveKey("HKEY_LOCAL_MACHINE\\Software\\X");
  EXPECT_EQ(Released(), L"[HKEY_LOCAL_MACHINE\\Software\\XY]\r\n\"Sibling\"=\"1\"\r\n");
}

// Names are taken with or without quotes. The default value @ is stored as the empty name, so it
// sorts before Count, and New comes before X. RemoveEntry with an empty name leaves nothing of XY
// here.
TEST_F(FilterEditTest, AddEntryAddsOrReplacesInEitherForm) {
  filter_->AddEntry("HKEY_LOCAL_MACHINE\\Software\\X", "\"Color\"", "\"blue\"");
  filter_->AddEntry(std::string("HKEY_LOCAL_MACHINE\\Software\\New"), std::string("@"), std::string("\"d\""));
  filter_->AddEntry("HKEY_LOCAL_MACHINE\\Software\\New", "Count", "dword:00000002");
  filter_->RemoveEntry(std::string("HKEY_LOCAL_MACHINE\\Software\\X\\Sub"), std::string("\"Deep\""));
  filter_->RemoveEntry("HKEY_LOCAL_MACHINE\\Software\\XY", "");
  EXPECT_EQ(Released(),
            L"[HKEY_LOCAL_MACHINE\\Software\\New]\r\n@=\"d\"\r\n\"Count\"=dword:00000002\r\n\r\n"
            L"[HKEY_LOCAL_MACHINE\\Software\\X]\r\n\"Color\"=\"blue\"\r\n");
}

// Destroy without Release writes no result, so the output holds only the header bytes: the
// byte-order mark, then CR LF. A null filter is ignored by both calls.
TEST_F(FilterEditTest, DestroyWritesNothingBeyondTheHeader) {
  library_.remove_entry(nullptr, "HKEY_LOCAL_MACHINE\\Software\\X", "");
  library_.remove_entry(filter_, "HKEY_LOCAL_MACHINE\\Software\\X", "");
  library_.destroy(filter_);
  library_.destroy(nullptr);
  EXPECT_EQ(ReadBytes(PathOf("output.reg")), "\xFF\xFE\x0D"s + '\0' + "\x0A"s + '\0');
}

TEST_F(FilterTest, ABareTemplateNameLiesInTheWindowsFolder) {
  std::filesystem::create_directories(tolmira::fs::etc_dir());
  WriteBytes(tolmira::fs::etc_dir() / "bare.tpl", RegistryFile(kTemplate));
  WriteBytes(PathOf("input.reg"), RegistryFile(kInput));
  // A template named without a folder is looked for in the etc_dir folder, and a buffer size of 0
  // still yields a filter.
  IFilterReg* filter = library_.create(PathOf("input.reg").c_str(), "bare.tpl", PathOf("output.reg").c_str(), 0);
  ASSERT_NE(filter, nullptr);
  filter->Release();
  EXPECT_NE(RegistryText(ReadBytes(PathOf("output.reg"))).find(L"\"Color\"=\"red\""), std::wstring::npos);
}

}  // namespace
}  // namespace tarnwicke_testing
