// The snap-ins registered with the console: the stand-alone one found by
// its name, and a class that is none refused.
#include <gtest/gtest.h>

#include <variant>

#include "platform/mmc/console/registered_snapins.h"
#include "platform/registry/registry.h"
#include "testing/temp_root.h"

namespace {

namespace registry = tolmira::registry;
using tolmira::mmc::console::ConsoleFile;
using tolmira::mmc::console::find_standalone_snapin;

void register_snapin(const wchar_t* clsid, const wchar_t* name, bool standalone) {
  registry::Key snapin;
  ASSERT_EQ(snapin.create(registry::HKEY_LOCAL_MACHINE, std::wstring(L"Software\\Microsoft\\MMC\\SnapIns\\") + clsid),
            ERROR_SUCCESS);
  ASSERT_EQ(snapin.set_string(L"NameString", name), ERROR_SUCCESS);
  if (standalone) {
    registry::Key key;
    ASSERT_EQ(key.create(snapin, L"StandAlone"), ERROR_SUCCESS);
  }
}

TEST(RegisteredSnapins, FindsTheStandaloneSnapinOfTheName) {
  tolmira::testing::TempRoot root;
  EXPECT_FALSE(find_standalone_snapin(L"Tolmira"));
  register_snapin(L"{11111111-2222-3333-4444-555555555555}", L"Tolmira", false);
  register_snapin(L"{22222222-2222-3333-4444-555555555555}", L"Other", true);
  EXPECT_FALSE(find_standalone_snapin(L"Tolmira"));
  register_snapin(L"{33333333-2222-3333-4444-555555555555}", L"Tolmira", true);
  const auto found = find_standalone_snapin(L"tolmira");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, tolmira::com::make_guid("{33333333-2222-3333-4444-555555555555}"));
}

// A console file loads only a class registered as a snap-in: a class
// registered for another use (the database server's) is refused by name.
TEST(RegisteredSnapins, AConsoleFileMayNameOnlyARegisteredSnapin) {
  tolmira::testing::TempRoot root;
  const CLSID snapin = tolmira::com::make_guid("{44444444-2222-3333-4444-555555555555}");
  const CLSID other = tolmira::com::make_guid("{55555555-2222-3333-4444-555555555555}");
  register_snapin(L"{44444444-2222-3333-4444-555555555555}", L"Tolmira", true);
  EXPECT_EQ(tolmira::mmc::console::snapin_refusal(snapin), L"");
  EXPECT_EQ(tolmira::mmc::console::snapin_refusal(other),
            L"The class {55555555-2222-3333-4444-555555555555} is not a registered snap-in; the console loads only "
            L"the snap-ins registered with it.");

  const auto file = root.path() / "console.tmc";
  for (const CLSID& clsid : {snapin, other}) {
    ASSERT_EQ(tolmira::mmc::console::write_console_file(file, ConsoleFile{clsid, {1, 2, 3}}), L"");
    const auto read = tolmira::mmc::console::read_snapin_console_file(file);
    if (clsid == snapin) {
      ASSERT_TRUE(std::holds_alternative<ConsoleFile>(read));
      EXPECT_EQ(std::get<ConsoleFile>(read).stream, (std::vector<std::uint8_t>{1, 2, 3}));
    } else {
      ASSERT_TRUE(std::holds_alternative<std::wstring>(read));
      EXPECT_EQ(std::get<std::wstring>(read), tolmira::mmc::console::snapin_refusal(other));
    }
  }
  // A file that cannot be read keeps its own reason.
  std::filesystem::remove(file);
  EXPECT_TRUE(std::holds_alternative<std::wstring>(tolmira::mmc::console::read_snapin_console_file(file)));
}

}  // namespace
