/*
 * Tests RegisterSnapin and UnregisterSnapin against registry keys that each test builds for
 * itself. A test first creates the MMC parent keys that registration looks for, then registers the
 * module path. It reads the results back with read_string, or lists a key with dump_classes_key,
 * whose lines read "subkey|value=data"; an empty value name means the key's default value.
 * Registering must write the snap-in entries, four classes and the type library. Unregistering
 * must remove the classes and the type library but keep the MMC keys, and a missing MMC parent
 * must stop registration before any class is written.
 */
#include "console/module/SnapinRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/app/SnapinIds.h"
#include "platform/registry/registry.h"
#include "testing/registry_dump.h"
#include "testing/temp_root.h"

namespace {

namespace registry = tolmira::registry;
using tolmira::testing::dump_classes_key;

// Expected verbatim as each class's InprocServer32 default and as the type library's win32 path;
// its folder is the expected HELPDIR.
constexpr const wchar_t* kModule = L"/opt/tolmira/libQuillane.so";
constexpr const wchar_t* kSnapInKey = L"Software\\Microsoft\\MMC\\SnapIns\\{B8E2F310-6C4A-4D97-8E15-3A7C9D2046F1}";
constexpr const wchar_t* kNodeTypeKey =
    L"Software\\Microsoft\\MMC\\NodeTypes\\{E7B3D051-2A96-4C18-9F4E-6D0A8B3C1F27}";

// One class registration: the CLSID key's default value is `description`, and each of the two
// ProgID keys points back to `clsid`.
struct ClassCase {
  const wchar_t* clsid;
  const wchar_t* progId;
  const wchar_t* versionIndependent;
  const wchar_t* description;
};

// The first CLSID is the one the snap-in key is named after, and the last is the value expected
// under the snap-in's About entry.
constexpr ClassCase kClasses[] = {
    {L"{B8E2F310-6C4A-4D97-8E15-3A7C9D2046F1}", L"Quillane.ComponentData.1", L"Quillane.ComponentData",
     L"ComponentData Class"},
    {L"{B8E2F313-6C4A-4D97-8E15-3A7C9D2046F1}", L"Quillane.Component.1", L"Quillane.Component", L"Component Class"},
    {L"{B8E2F316-6C4A-4D97-8E15-3A7C9D2046F1}", L"Quillane.DataObject.1", L"Quillane.DataObject",
     L"DataObject Class"},
    {L"{C41A0B72-95E3-4F2D-B6A8-71D3E5C2908B}", L"Quillane.SnapInAbout.1", L"Quillane.SnapInAbout",
     L"SnapInAbout Class"},
};

std::wstring ClassKey(const ClassCase& c) { return std::wstring(L"CLSID\\") + c.clsid; }

// Only opens and never creates, so false means the key is absent under HKEY_LOCAL_MACHINE.
bool KeyExists(const std::wstring& path) {
  registry::Key key;
  return key.open(registry::HKEY_LOCAL_MACHINE, path) == ERROR_SUCCESS;
}

class SnapinRegistration : public ::testing::Test {
 protected:
  // The keys that MMC's installation leaves.
  void CreateMmcKeys(bool snapIns, bool nodeTypes) {
    // An ASSERT_EQ failure here returns from this helper only; the failure is recorded, but the
    // calling test goes on.
    registry::Key key;
    if (snapIns) {
      ASSERT_EQ(key.create(registry::HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\MMC\\SnapIns"), ERROR_SUCCESS);
    }
    if (nodeTypes) {
      ASSERT_EQ(key.create(registry::HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\MMC\\NodeTypes"), ERROR_SUCCESS);
    }
  }

  tolmira::testing::TempRoot root_;
};

TEST_F(SnapinRegistration, WritesTheMmcKeysAndTheFourClasses) {
  CreateMmcKeys(true, true);
  // ASSERT rather than EXPECT, because every read below depends on what registration wrote.
  ASSERT_EQ(RegisterSnapin(kModule), S_OK);

  std::wstring text;
  EXPECT_EQ(registry::read_string(registry::HKEY_LOCAL_MACHINE, kSnapInKey, L"NameString", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"Tolmira");
  EXPECT_EQ(registry::read_string(registry::HKEY_LOCAL_MACHINE, kSnapInKey, L"About", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"{C41A0B72-95E3-4F2D-B6A8-71D3E5C2908B}");
  // The empty value name reads the default value of the snap-in's node type subkey.
  EXPECT_EQ(registry::read_string(registry::HKEY_LOCAL_MACHINE,
                                  std::wstring(kSnapInKey) + L"\\NodeTypes\\{E7B3D051-2A96-4C18-9F4E-6D0A8B3C1F27}",
                                  L"", text),
            ERROR_SUCCESS);
  EXPECT_EQ(text, L"ScopePane Node");
  EXPECT_TRUE(KeyExists(std::wstring(kSnapInKey) + L"\\StandAlone"));
  EXPECT_TRUE(KeyExists(kNodeTypeKey));

  for (const ClassCase& c : kClasses) {
    // Compared in the order the dump returns its lines, unlike the type library lines, which are
    // sorted first.
    EXPECT_EQ(dump_classes_key(ClassKey(c)),
              (std::vector<std::wstring>{
                  std::wstring(L"|=") + c.description,
                  std::wstring(L"InprocServer32|=") + kModule,
                  L"InprocServer32|ThreadingModel=both",
                  std::wstring(L"ProgID|=") + c.progId,
                  std::wstring(L"VersionIndependentProgID|=") + c.versionIndependent,
              }))
        << c.clsid;
    // Both the versioned and the version-independent ProgID carry the description and the same
    // CLSID.
    for (const wchar_t* progId : {c.progId, c.versionIndependent}) {
      EXPECT_EQ(dump_classes_key(progId), (std::vector<std::wstring>{std::wstring(L"|=") + c.description,
                                                                      std::wstring(L"CLSID|=") + c.clsid}))
          << progId;
    }
  }
}

constexpr const wchar_t* kTypeLibraryKey = L"TypeLib\\{B8E2F302-6C4A-4D97-8E15-3A7C9D2046F1}";

TEST_F(SnapinRegistration, RegistersTheTypeLibraryTheModuleCarries) {
  CreateMmcKeys(true, true);
  ASSERT_EQ(RegisterSnapin(kModule), S_OK);
  // Sorting removes any dependence on dump order. A backslash sorts before "|", so the three
  // "1.0\..." lines come ahead of the "1.0|=" line.
  std::vector<std::wstring> keys = dump_classes_key(kTypeLibraryKey);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::wstring>{std::wstring(L"1.0\\0\\win32|=") + kModule, L"1.0\\FLAGS|=0",
                                             L"1.0\\HELPDIR|=/opt/tolmira", L"1.0|=Quillane 1.0 Type Library"}));
}

TEST_F(SnapinRegistration, UnregisteringRemovesTheClassesAndLeavesTheMmcKeys) {
  CreateMmcKeys(true, true);
  ASSERT_EQ(RegisterSnapin(kModule), S_OK);
  ASSERT_EQ(UnregisterSnapin(), S_OK);

  for (const ClassCase& c : kClasses) {
    EXPECT_TRUE(dump_classes_key(ClassKey(c)).empty()) << c.clsid;
    EXPECT_TRUE(dump_classes_key(c.progId).empty()) << c.progId;
    EXPECT_TRUE(dump_classes_key(c.versionIndependent).empty()) << c.versionIndependent;
  }
  EXPECT_TRUE(dump_classes_key(kTypeLibraryKey).empty());
  // The shared CLSID parent stays; only each class's own subkey is removed.
  EXPECT_TRUE(KeyExists(L"Software\\Classes\\CLSID"));
  EXPECT_TRUE(KeyExists(kSnapInKey));
  EXPECT_TRUE(KeyExists(kNodeTypeKey));
  // Unregistering again finds nothing to remove and succeeds.
  EXPECT_EQ(UnregisterSnapin(), S_OK);
}

TEST_F(SnapinRegistration, AMissingMmcKeyStopsBeforeAnyClassIsRegistered) {
  struct Case {
    bool snapIns;
    bool nodeTypes;
    bool snapInKeyWritten;
  };
  // Without SnapIns, nothing is written. Without NodeTypes, the snap-in key is already written
  // when registration stops. In both cases no class is written. Each case has its own TempRoot so
  // that it does not see keys the other case made.
  for (const Case& c : {Case{false, true, false}, Case{true, false, true}}) {
    tolmira::testing::TempRoot root;
    CreateMmcKeys(c.snapIns, c.nodeTypes);
    // S_FALSE passes SUCCEEDED, so only an exact comparison tells this stop apart from S_OK.
    EXPECT_EQ(RegisterSnapin(kModule), S_FALSE);
    EXPECT_EQ(KeyExists(kSnapInKey), c.snapInKeyWritten);
    for (const ClassCase& k : kClasses) EXPECT_TRUE(dump_classes_key(ClassKey(k)).empty()) << k.clsid;
  }
}

}  // namespace
