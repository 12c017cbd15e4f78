// The COM shell of the database server, called in process: the slot order of
// IDatabaseComponent, reference counts, the class factory, the unload test
// and the self-registration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbserver/com/Component.h"
#include "dbserver/com/IDatabaseComponent.h"
#include "platform/com/servers/server_exports.h"
#include "testing/registry_dump.h"
#include "testing/temp_root.h"

namespace {

using tolmira::testing::dump_classes_key;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- Slot order.

// The entry of a virtual function in its class's virtual table. In the
// Itanium C++ ABI a pointer to a virtual member function holds one more than
// the entry's byte offset.
template <typename MemberFunction>
std::size_t VtableEntry(MemberFunction function) {
  // Mirrors the two words of an Itanium member-function pointer: the first holds the function's
  // address, or for a virtual function the odd value described above, and the second the
  // adjustment applied to this before the call.
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  // Compilation stops here if a member-function pointer is not exactly these two words, so the
  // memcpy below can never read past the function argument.
  static_assert(sizeof(MemberFunction) == sizeof(Representation));
  Representation representation;
  // The language offers no conversion from a member pointer to an integer, so its bytes are copied
  // out instead.
  std::memcpy(&representation, &function, sizeof representation);
  // Vtable byte offsets are multiples of the pointer size, so a virtual entry stored as offset
  // plus one always leaves remainder 1; any other remainder is reported, and the result below is
  // then meaningless.
  EXPECT_EQ(representation.pointer % sizeof(void*), 1u) << "not a virtual function";
  // For example, on a 64-bit build an entry at byte offset 16 is stored as 17, and (17 - 1) / 8
  // gives entry 2, where Release is expected.
  return (representation.pointer - 1) / sizeof(void*);
}

// A caller compiled against the interface table reaches a method only by its position in the
// vtable, so each declared method's computed entry is compared with the slot number that table
// gives it.
TEST(ComponentInterface, SlotsAreInTheInterfaceTablesOrder) {
  using I = IDatabaseComponent;
  // slot is the number in the interface table, name only labels a failure, and entry is the vtable
  // index computed from the declaration.
  struct Slot {
    int slot;
    const char* name;
    std::size_t entry;
  };
  // The virtual destructor is slot 3; the ABI gives it two entries (the
  // complete-object and the deleting destructor), so a slot from 4 on is the
  // entry after its number.
  const Slot slots[] = {
      {0, "QueryInterface", VtableEntry(&I::QueryInterface)},
      {1, "AddRef", VtableEntry(&I::AddRef)},
      {2, "Release", VtableEntry(&I::Release)},
      {4, "DeleteView", VtableEntry(&I::DeleteView)},
      {5, "GetClientList", VtableEntry(&I::GetClientList)},
      {6, "GetClientInfo", VtableEntry(&I::GetClientInfo)},
      {7, "GetCurrentViewInfo", VtableEntry(&I::GetCurrentViewInfo)},
      {8, "GetGroupNodeList", VtableEntry(&I::GetGroupNodeList)},
      {9, "GetGroupTypeList", VtableEntry(&I::GetGroupTypeList)},
      {10, "GetViewList", VtableEntry(&I::GetViewList)},
      {11, "GetSWCategoryList", VtableEntry(&I::GetSWCategoryList)},
      {12, "GetClientPackageList", VtableEntry(&I::GetClientPackageList)},
      {13, "GetPackageList", VtableEntry(&I::GetPackageList)},
      {14, "GetUserPermission", VtableEntry(&I::GetUserPermission)},
      {15, "GetUserPermissionList", VtableEntry(&I::GetUserPermissionList)},
      {16, "GetLogEntryList", VtableEntry(&I::GetLogEntryList)},
      {17, "GetPendingUpdateListChecked", VtableEntry(&I::GetPendingUpdateListChecked)},
      {18, "GetPendingUpdateList", VtableEntry(&I::GetPendingUpdateList)},
      {19, "GetClientReportList", VtableEntry(&I::GetClientReportList)},
      {20, "GetLogReportList", VtableEntry(&I::GetLogReportList)},
      {21, "GetSubnetList", VtableEntry(&I::GetSubnetList)},
      {22, "GetParameters", VtableEntry(&I::GetParameters)},
      {23, "reserved", VtableEntry(&I::Reserved23)},
      {24, "ModifyClientInfo", VtableEntry(&I::ModifyClientInfo)},
      {25, "SetCurrentView", VtableEntry(&I::SetCurrentView)},
      {26, "ModifyGroupType", VtableEntry(&I::ModifyGroupType)},
      {27, "SetView", VtableEntry(&I::SetView)},
      {28, "SetSWCategory", VtableEntry(&I::SetSWCategory)},
      {29, "SetPackage", VtableEntry(&I::SetPackage)},
      {30, "SetUserPermission", VtableEntry(&I::SetUserPermission)},
      {31, "SetPendingUpdate", VtableEntry(&I::SetPendingUpdate)},
      {32, "SetMasterRepositoryPath", VtableEntry(&I::SetMasterRepositoryPath)},
      {33, "SetClientReport", VtableEntry(&I::SetClientReport)},
      {34, "SetLogReport", VtableEntry(&I::SetLogReport)},
      {35, "SetSubnet", VtableEntry(&I::SetSubnet)},
      {36, "AddCommand", VtableEntry(&I::AddCommand)},
      {37, "AddLogEntry", VtableEntry(&I::AddLogEntry)},
      {38, "SetRunOnce", VtableEntry(&I::SetRunOnce)},
      {39, "SetParameters", VtableEntry(&I::SetParameters)},
      {40, "reserved", VtableEntry(&I::Reserved40)},
      {41, "DeleteClient", VtableEntry(&I::DeleteClient)},
      {42, "DeleteUser", VtableEntry(&I::DeleteUser)},
      {43, "DeletePendingUpdate", VtableEntry(&I::DeletePendingUpdate)},
      {44, "DeleteReport", VtableEntry(&I::DeleteReport)},
      {45, "DeleteSubnet", VtableEntry(&I::DeleteSubnet)},
      {46, "reserved", VtableEntry(&I::Reserved46)},
      {47, "DeleteLogEntries", VtableEntry(&I::DeleteLogEntries)},
      {48, "OpenDatabase", VtableEntry(&I::OpenDatabase)},
      {49, "CloseDatabase", VtableEntry(&I::CloseDatabase)},
      {50, "GetLastErrorText", VtableEntry(&I::GetLastErrorText)},
      {51, "GetLogOptions", VtableEntry(&I::GetLogOptions)},
      {52, "GetLogTimeRange", VtableEntry(&I::GetLogTimeRange)},
      {53, "GetDefImageList", VtableEntry(&I::GetDefImageList)},
      {54, "GetDefSWPkgList", VtableEntry(&I::GetDefSWPkgList)},
      {55, "GetGroupValueList", VtableEntry(&I::GetGroupValueList)},
      {56, "GetPackageInfo", VtableEntry(&I::GetPackageInfo)},
      {57, "GetSmallFlashClientList", VtableEntry(&I::GetSmallFlashClientList)},
      {58, "GetClientImageList", VtableEntry(&I::GetClientImageList)},
      {59, "GetMatchingDefImageList", VtableEntry(&I::GetMatchingDefImageList)},
      {60, "InitUserSession", VtableEntry(&I::InitUserSession)},
      {61, "GetSWRepByName", VtableEntry(&I::GetSWRepByName)},
      {62, "GetSWRepById", VtableEntry(&I::GetSWRepById)},
      {63, "GetSWRepList", VtableEntry(&I::GetSWRepList)},
      {64, "GetClientSWRepList", VtableEntry(&I::GetClientSWRepList)},
      {65, "AddClient", VtableEntry(&I::AddClient)},
      {66, "AddDefImage", VtableEntry(&I::AddDefImage)},
      {67, "AddDefSWPkg", VtableEntry(&I::AddDefSWPkg)},
      {68, "AddSWRep", VtableEntry(&I::AddSWRep)},
      {69, "AddSWRepPkg", VtableEntry(&I::AddSWRepPkg)},
      {70, "SetLogOptions", VtableEntry(&I::SetLogOptions)},
      {71, "ModifyDefImage", VtableEntry(&I::ModifyDefImage)},
      {72, "ModifyDefSWPkg", VtableEntry(&I::ModifyDefSWPkg)},
      {73, "ModifySWRepByName", VtableEntry(&I::ModifySWRepByName)},
      {74, "ModifySWRepById", VtableEntry(&I::ModifySWRepById)},
      {75, "DeleteCommand", VtableEntry(&I::DeleteCommand)},
      {76, "DeleteDefImage", VtableEntry(&I::DeleteDefImage)},
      {77, "DeleteDefSWPkg", VtableEntry(&I::DeleteDefSWPkg)},
      {78, "DeletePackage", VtableEntry(&I::DeletePackage)},
      {79, "DeleteSWRepByName", VtableEntry(&I::DeleteSWRepByName)},
      {80, "DeleteSWRepById", VtableEntry(&I::DeleteSWRepById)},
      {81, "DeleteSWRepPkg", VtableEntry(&I::DeleteSWRepPkg)},
      {82, "CheckRight", VtableEntry(&I::CheckRight)},
      {83, "ArchiveLog", VtableEntry(&I::ArchiveLog)},
      {84, "ExportPackages", VtableEntry(&I::ExportPackages)},
      {85, "ExportDefSWPkgs", VtableEntry(&I::ExportDefSWPkgs)},
      {86, "ExportDefImages", VtableEntry(&I::ExportDefImages)},
      {87, "PackageExists", VtableEntry(&I::PackageExists)},
      {88, "CanUseDB", VtableEntry(&I::CanUseDB)},
      {89, "IsPackagePendingForOthers", VtableEntry(&I::IsPackagePendingForOthers)},
      {90, "ArchivePackage", VtableEntry(&I::ArchivePackage)},
      {91, "ModifyClientInfoList", VtableEntry(&I::ModifyClientInfoList)},
      {92, "SetUpDatabase", VtableEntry(&I::SetUpDatabase)},
      {93, "SetPendingUpdateBatch", VtableEntry(&I::SetPendingUpdateBatch)},
      {94, "DeleteClientBatch", VtableEntry(&I::DeleteClientBatch)},
  };
  // Ninety-four rows cover slots 0 to 94 without slot 3, so a method dropped from or added to the
  // table changes this count.
  ASSERT_EQ(std::size(slots), 94u);  // 95 slots, the destructor not named
  for (const Slot& s : slots) {
    // Slot 94, DeleteClientBatch, must therefore sit at entry 95; the slot and name streamed on
    // failure identify the row that moved.
    EXPECT_EQ(s.entry, static_cast<std::size_t>(s.slot < 3 ? s.slot : s.slot + 1)) << s.slot << " " << s.name;
  }
}

// ---- Objects, the class factory and the unload test.

// A class factory from DllGetClassObject; fails the test when there is none.
IClassFactory* GetFactory() {
  // Starts as null so that a failed call hands callers a null they can test, as both helpers below
  // do.
  void* factory = nullptr;
  // EXPECT rather than ASSERT, since an ASSERT cannot return from a function with a result; a
  // failure is recorded and the test goes on.
  EXPECT_EQ(DllGetClassObject(CLSID_Component, IID_IClassFactory, &factory), S_OK);
  return static_cast<IClassFactory*>(factory);
}

// Returns a component holding exactly one reference: the factory is released before returning, and
// that Release must reach 0, showing the object does not keep its factory referenced.
IDatabaseComponent* CreateThroughFactory() {
  IClassFactory* factory = GetFactory();
  if (factory == nullptr) return nullptr;
  void* object = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDatabaseComponent, &object), S_OK);
  EXPECT_EQ(factory->Release(), 0u);
  return static_cast<IDatabaseComponent*>(object);
}

TEST(Component, BothInterfacesGiveTheSamePointerAndAReference) {
  IDatabaseComponent* component = CreateThroughFactory();
  ASSERT_NE(component, nullptr);
  // Each successful QueryInterface adds a reference, so the Release straight after it returning 1
  // shows the count went back to the creation's single reference.
  for (const IID& iid : {IID_IUnknown, IID_IDatabaseComponent}) {
    void* pointer = nullptr;
    ASSERT_EQ(component->QueryInterface(iid, &pointer), S_OK);
    EXPECT_EQ(pointer, static_cast<void*>(component));
    EXPECT_EQ(component->Release(), 1u);
  }
  // Preset to a non-null value so the check after the call proves a refused QueryInterface clears
  // the out pointer.
  void* dispatch = &dispatch;
  EXPECT_EQ(component->QueryInterface(IID_IDispatch, &dispatch), E_NOINTERFACE);
  EXPECT_EQ(dispatch, nullptr);
  EXPECT_EQ(component->AddRef(), 2u);
  EXPECT_EQ(component->Release(), 1u);
  EXPECT_EQ(component->Release(), 0u);
  // With the last reference gone no object is counted against the library, so it may be unloaded.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(Component, AnObjectFromTheFactoryNeedsOneReleaseAndOneFromTheExportTwo) {
  IDatabaseComponent* made = CreateThroughFactory();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  EXPECT_EQ(made->Release(), 0u);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);

  // CreateInstance is the library's own export, not a COM call; the first Release returning 1
  // shows it hands out two references, and the library stays in use until the second.
  IDatabaseComponent* exported = CreateInstance();
  ASSERT_NE(exported, nullptr);
  EXPECT_EQ(exported->Release(), 1u);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  EXPECT_EQ(exported->Release(), 0u);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(ComponentFactory, RefusesWhatItCannotServeAndCreatesNothing) {
  // Differs from kClassText only in the last digit of its first group, so the lookup must compare
  // the whole class id.
  constexpr CLSID kOtherClass = tolmira::com::make_guid("{5D1C7A42-3E2B-4F61-9A7D-2C4B8E013A61}");
  // Preset to its own address so that clearing the out pointer on refusal can be seen.
  void* object = &object;
  EXPECT_EQ(DllGetClassObject(kOtherClass, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  object = &object;
  // The class is served, but its factory offers no IDispatch.
  EXPECT_EQ(DllGetClassObject(CLSID_Component, IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);

  IClassFactory* factory = GetFactory();
  ASSERT_NE(factory, nullptr);
  // A live component serves only as a non-null outer unknown here; it is released twice below
  // because the export gave it two references.
  IDatabaseComponent* outer = CreateInstance();
  ASSERT_NE(outer, nullptr);
  struct Case {
    const char* what;
    IUnknown* outer;
    IID iid;
    HRESULT result;
  };
  const Case cases[] = {
      {"aggregation", outer, IID_IUnknown, CLASS_E_NOAGGREGATION},
      {"interface the component lacks", nullptr, IID_IDispatch, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    object = &object;
    EXPECT_EQ(factory->CreateInstance(c.outer, c.iid, &object), c.result);
    // Only the interface refusal has its out pointer checked; the aggregation case leaves it
    // unchecked.
    if (c.result == E_NOINTERFACE) {
      EXPECT_EQ(object, nullptr);
    }
  }
  outer->Release();
  EXPECT_EQ(outer->Release(), 0u);
  // The refused component is gone again.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);

  EXPECT_EQ(factory->QueryInterface(IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // A successful QueryInterface adds a reference, so the factory holds 2 before the AddRef makes
  // it 3, and three Releases take it back to 0.
  ASSERT_EQ(factory->QueryInterface(IID_IUnknown, &object), S_OK);
  EXPECT_EQ(object, static_cast<void*>(factory));
  EXPECT_EQ(factory->AddRef(), 3u);
  EXPECT_EQ(factory->Release(), 2u);
  EXPECT_EQ(factory->Release(), 1u);
  EXPECT_EQ(factory->Release(), 0u);
}

TEST(ComponentFactory, ALockKeepsTheLibraryUntilItIsReturned) {
  IClassFactory* factory = GetFactory();
  ASSERT_NE(factory, nullptr);
  // A live factory alone does not keep the library.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  // The lock counts for the whole library rather than for this factory object: after the factory
  // is released to 0, unloading is still refused.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);

  // A different factory can return the lock, so a lock is not tied to the object that took it.
  factory = GetFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// The failed OpenDatabase on one component sets text that the other reports, and both return the
// same pointer, so a single text object serves every component.
TEST(Component, AllComponentsShareOneLastErrorText) {
  IDatabaseComponent* first = CreateThroughFactory();
  IDatabaseComponent* second = CreateInstance();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->OpenDatabase(nullptr), nullptr);
  const std::wstring* text = second->GetLastErrorText();
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->empty());
  EXPECT_EQ(text, first->GetLastErrorText());
  // first came from the factory and needs one Release; second came from the export and needs two.
  first->Release();
  second->Release();
  second->Release();
}

// ---- Self-registration.


const std::wstring kClassText = L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}";
// Key under the classes root that holds the class's entries; the ProgID keys are separate roots
// checked beside it.
const std::wstring kClassKey = L"CLSID\\" + kClassText;

class Registration : public ::testing::Test {
 protected:
  // Each dumped entry reads subkey|=value, with an empty subkey for the key's default value; 4 + 3
  // + 2 entries make the nine checked here.
  void ExpectTheNineKeys() {
    const std::wstring server = (root_.path() / "system" / GORVANTREL_FILE_NAME).wstring();
    // The expected InprocServer32 value is the system directory under root_, not where the build
    // left the library; ElementsAre also fails on any extra entry, such as a ThreadingModel value.
    EXPECT_THAT(dump_classes_key(kClassKey), ElementsAre(L"|=Tolmira 3.0 Database Component", L"InprocServer32|=" + server,
                                             L"ProgID|=Tolmira 3.0 Database.1",
                                             L"VersionIndependentProgID|=Tolmira 3.0 Database"));
    EXPECT_THAT(dump_classes_key(L"Tolmira 3.0 Database"),
                ElementsAre(L"|=Tolmira 3.0 Database Component", L"CLSID|=" + kClassText,
                            L"CurVer|=Tolmira 3.0 Database.1"));
    EXPECT_THAT(dump_classes_key(L"Tolmira 3.0 Database.1"),
                ElementsAre(L"|=Tolmira 3.0 Database Component", L"CLSID|=" + kClassText));
  }

  tolmira::testing::TempRoot root_;
};

TEST_F(Registration, WritesTheNineKeysAndNoThreadingModel) {
  ASSERT_EQ(DllRegisterServer(), S_OK);
  ExpectTheNineKeys();
  // Registering again leaves the same keys.
  ASSERT_EQ(DllRegisterServer(), S_OK);
  // The same exact lists after a second registration show that nothing was duplicated or left
  // behind.
  ExpectTheNineKeys();
}

TEST_F(Registration, UnregisteringRemovesTheKeysAndSucceedsTwice) {
  ASSERT_EQ(DllRegisterServer(), S_OK);
  EXPECT_EQ(DllUnregisterServer(), S_OK);
  // Removing keys that are already absent still counts as success.
  EXPECT_EQ(DllUnregisterServer(), S_OK);
  for (const std::wstring& key :
       {kClassKey, std::wstring(L"Tolmira 3.0 Database"), std::wstring(L"Tolmira 3.0 Database.1")}) {
    EXPECT_THAT(dump_classes_key(key), IsEmpty());
  }
}

TEST_F(Registration, ARegistryThatCannotBeWrittenIsReportedAsAFailure) {
  std::filesystem::create_directories(root_.path() / "registry");
  // Junk written over the hive file under root_ leaves a registry that cannot be opened for
  // writing, and both registration directions report the class error.
  std::ofstream(root_.path() / "registry" / "machine.hive") << "damaged\n";
  EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
  EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
}

}  // namespace
