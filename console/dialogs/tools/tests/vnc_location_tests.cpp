// The VNC viewer location: asked for only while none is registered, taken
// only when it ends in "exe", and stored as VNCPath.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "console/dialogs/tools/DlgVNCLocation.h"
#include "console/util/system/RegistrySettings.h"
#include "testing/console/database_node_fixture.h"
#include "testing/temp_root.h"

namespace {

using quillane::kProductKey;
using quillane::kVNCPath;
using scope_testing::DriveNextDialog;
using scope_testing::Press;
using scope_testing::SetField;
using tolmira::registry::HKEY_LOCAL_MACHINE;

class VNCLocationTest : public testing::Test {
 protected:
  // Every test starts with the product key present, since the location is stored under it and read
  // back from it.
  void SetUp() override { ASSERT_TRUE(scope_testing::CreateProductKey()); }

  // Reads VNCPath under the product key into a string that starts empty.
  std::wstring Stored() {
    std::wstring location;
    quillane::RegQueryString(HKEY_LOCAL_MACHINE, kProductKey, kVNCPath, location);
    return location;
  }

  tolmira::testing::TempRoot root_;
};

TEST_F(VNCLocationTest, OnlyALocationEndingInExeIsTakenAndStored) {
  std::vector<bool> openAfter;
  DriveNextDialog([&](QWidget& dialog) {
    // All three tries run in one opening of the dialog: a path with no extension and one ending in
    // upper-case EXE both leave it open, so only the lower-case ending is taken.
    for (const wchar_t* location : {L"C:\\VNC\\vncviewer", L"C:\\VNC\\VNCVIEWER.EXE", L"C:\\VNC\\vncviewer.exe"}) {
      SetField(dialog, "location", location);
      Press(dialog, "ok");
      openAfter.push_back(dialog.isVisible());
    }
  });
  EXPECT_TRUE(quillane::EnsureVNCViewerLocation(nullptr));
  EXPECT_EQ(openAfter, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(Stored(), L"C:\\VNC\\vncviewer.exe");

  // Registered: nothing is asked.
  EXPECT_TRUE(quillane::EnsureVNCViewerLocation(nullptr));
}

// Cancel returns false even with a valid path typed, and no location is stored.
TEST_F(VNCLocationTest, CancelStoresNothing) {
  DriveNextDialog([](QWidget& dialog) {
    SetField(dialog, "location", L"C:\\VNC\\vncviewer.exe");
    Press(dialog, "cancel");
  });
  EXPECT_FALSE(quillane::EnsureVNCViewerLocation(nullptr));
  EXPECT_EQ(Stored(), L"");
}

}  // namespace
