// Finding the stand-alone snap-in registered under a name.
#include <gtest/gtest.h>

#include "platform/mmc/console/registered_snapins.h"
#include "platform/registry/registry.h"
#include "testing/temp_root.h"

namespace {

namespace registry = tolmira::registry;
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

}  // namespace
