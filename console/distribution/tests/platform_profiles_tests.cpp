// The platform filter of the client page over PlatformProfiles.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/distribution/PlatformProfiles.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/ui/message_box.h"
#include "testing/temp_root.h"

namespace quillane::distribution {
namespace {

using tolmira::registry::HKEY_LOCAL_MACHINE;

// Each test gets a fresh profiles file under the test root, and a message-box answerer that
// records the text of every box and answers OK.
class PlatformProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(base_);
    // The sections are as follows. Kiosk has two prefixes and one exception. Empty has an
    // exception but no prefix. Gap has an empty Prefix1 ahead of Prefix2=AB.
    std::ofstream(base_ / "PlatformProfiles.ini") << "[Kiosk]\r\nPrefix1=AB\r\nExcept1=ABC\r\nPrefix2=ZZ\r\n"
                                                  << "[Empty]\r\nExcept1=AB\r\n[Gap]\r\nPrefix1=\r\nPrefix2=AB\r\n";
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return tolmira::ui::IDOK;
    });
  }
  // The answerer is cleared so that later tests do not record into a destroyed fixture.
  void TearDown() override { tolmira::ui::SetMessageBoxAnswerer(nullptr); }

  tolmira::testing::TempRoot root_;
  std::filesystem::path base_ = root_.path() / "drives" / "c" / "Tolmira";
  std::vector<std::wstring> boxes_;
};

// The cases show how matching works. It ignores case, since ab12 matches. It also honours Prefix2,
// since zz9 matches. Gap's AB12 fails even with Prefix2=AB after the empty Prefix1. A missing
// section or file fails too.
TEST_F(PlatformProfilesTest, PrefixesAndExceptionsDecide) {
  const struct Case {
    const wchar_t* platform;
    const wchar_t* image;
    bool matches;
  } cases[] = {
      {L"Kiosk", L"ab12", true},  {L"Kiosk", L"AB12", true},  {L"Kiosk", L"ABC1", false},
      {L"Kiosk", L"XY1", false},  {L"Kiosk", L"zz9", true},   {L"Empty", L"AB12", false},
      {L"Gap", L"AB12", false},   {L"Missing", L"AB12", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPlatformProfile(L"C:\\Tolmira\\PlatformProfiles.ini", c.platform, c.image), c.matches)
        << c.platform << " " << c.image;
  }
  EXPECT_FALSE(MatchesPlatformProfile(L"C:\\Tolmira\\None.ini", L"Kiosk", L"AB12"));
}

TEST_F(PlatformProfilesTest, TheBaseDirectoryComesFromTheRegistry) {
  // The base directory is not yet in the registry, so the check fails and reports one registry
  // error box.
  EXPECT_FALSE(ClientMatchesPlatform(L"Kiosk", L"AB12", nullptr));
  EXPECT_EQ(boxes_, std::vector<std::wstring>{L"An error occurred while attempting to read the registry."});
  ASSERT_TRUE(RegSetDword(HKEY_LOCAL_MACHINE, kProductKey, kSWPkgTimeout, 60));  // creates the key
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kProductKey, kBaseDir, L"C:\\Tolmira"));
  EXPECT_TRUE(ClientMatchesPlatform(L"Kiosk", L"AB12", nullptr));
  // The successful call adds no box, so the only one is still the earlier registry error.
  EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace quillane::distribution
