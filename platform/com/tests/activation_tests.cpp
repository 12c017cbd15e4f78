/*
 * Tests activation end to end. Each Activation test holds a TempRoot and registers the counter
 * server's class in SetUp. It creates objects through CoCreateInstance or a ProgID, and asks the
 * loader itself whether the library is loaded. TearDown runs CoFreeUnusedLibraries and expects the
 * counter library gone, so every object a test creates must be released. Failure cases write the
 * registry directly to produce each error code, and separate tests cover a damaged hive and
 * per-thread apartment counting.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/activation/activation.h"
#include "platform/com/activation/apartment.h"
#include "platform/com/activation/class_lookup.h"
#include "platform/com/servers/class_registration.h"
#include "testing/com/counter_server.h"
#include "platform/registry/registry.h"
#include "testing/temp_root.h"

namespace {

namespace stdfs = std::filesystem;
using tolmira::com::register_inproc_class;

const stdfs::path kCounterServer = COUNTER_SERVER_FILE;
const stdfs::path kNoEntryLibrary = NO_ENTRY_LIBRARY_FILE;

constexpr CLSID CLSID_Elsewhere = tolmira::com::make_guid("{6A0E4F13-92B7-4C3D-8E5A-1B2C3D4E5F60}");

// Whether the library is loaded in this process, asked of the loader itself.
bool is_loaded(const stdfs::path& file) {
  // RTLD_NOLOAD only finds an already loaded library and never loads one; the handle it returns
  // adds a reference, so it is closed at once to leave the count unchanged.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

// A new counter through the registration, or null.
ICounter* create_counter() {
  void* object = nullptr;
  // The result is ignored; object starts null, so a failed creation still yields null here.
  CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter, &object);
  return static_cast<ICounter*>(object);
}

class Activation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(register_inproc_class(counter_class(kCounterServer.wstring())), S_OK); }
  void TearDown() override {
    // Runs after each test body: any object left unreleased keeps the library loaded and fails
    // this check.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(is_loaded(kCounterServer));
  }

  tolmira::testing::TempRoot root_;
};

TEST_F(Activation, CreatesByClassAndCountsReferences) {
  ICounter* counter = create_counter();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Increment(), 1);
  EXPECT_EQ(counter->Increment(), 2);

  ICounter* other = create_counter();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, counter);
  EXPECT_EQ(other->Increment(), 1);
  EXPECT_EQ(other->Release(), 0u);

  // One reference is held here, so AddRef gives 2 and Release brings it back to 1.
  EXPECT_EQ(counter->AddRef(), 2u);
  EXPECT_EQ(counter->Release(), 1u);

  void* unknown = nullptr;
  ASSERT_EQ(counter->QueryInterface(IID_IUnknown, &unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(counter));
  EXPECT_EQ(static_cast<IUnknown*>(unknown)->Release(), 1u);

  // dispatch starts non-null so the check below proves a refused QueryInterface clears its out
  // pointer.
  void* dispatch = &unknown;
  EXPECT_EQ(counter->QueryInterface(IID_IDispatch, &dispatch), E_NOINTERFACE);
  EXPECT_EQ(dispatch, nullptr);
  EXPECT_EQ(counter->Release(), 0u);
}

TEST_F(Activation, CreatesByEitherProgId) {
  for (const wchar_t* prog_id : {L"Tolmira.Counter.1", L"Tolmira.Counter"}) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(prog_id, &clsid), S_OK);
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);
  }
}

TEST_F(Activation, KeepsTheLibraryWhileAnObjectLivesAndUnloadsItAfterwards) {
  ICounter* counter = create_counter();
  ASSERT_NE(counter, nullptr);
  ASSERT_TRUE(is_loaded(kCounterServer));
  // With one object alive, the library must survive this call.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(is_loaded(kCounterServer));
  EXPECT_EQ(counter->Increment(), 1);

  EXPECT_EQ(counter->Release(), 0u);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(is_loaded(kCounterServer));

  // Loaded again on the next creation.
  ICounter* again = create_counter();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Increment(), 1);
  EXPECT_EQ(again->Release(), 0u);
}

TEST_F(Activation, PassesTheServersRefusalsOn) {
  struct Case {
    const char* what;
    IUnknown* outer;
    IID iid;
    HRESULT result;
  };
  ICounter* outer = create_counter();
  ASSERT_NE(outer, nullptr);
  const Case cases[] = {
      {"aggregation", outer, IID_IUnknown, CLASS_E_NOAGGREGATION},
      {"interface the class lacks", nullptr, IID_IDispatch, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // object points at itself so the test can see CoCreateInstance reset it to null on a refusal.
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(CLSID_Counter, c.outer, CLSCTX_INPROC_SERVER, c.iid, &object), c.result);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(outer->Release(), 0u);
  EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(Activation, ReportsEachWayTheClassCannotBeCreated) {
  const stdfs::path text_file = root_.path() / "not-a-library.so";
  std::ofstream(text_file) << "plain text\n";
  struct Case {
    const char* what;
    std::optional<std::wstring> server;  // InprocServer32 default value; none: key absent
    DWORD context;
    HRESULT result;
  };
  // Every case reuses the key of CLSID_Elsewhere. The last case points at the real counter server,
  // which does not serve that class, so its DllGetClassObject refusal comes back unchanged.
  const Case cases[] = {
      {"class not registered", std::nullopt, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"empty library path", L"", CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"no in-process context", kCounterServer.wstring(), CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
      {"missing library file", (root_.path() / "missing.so").wstring(), CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
      {"relative library path", L"servers/counter.so", CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
      {"path escaping its share", L"\\\\elsewhere\\share\\..\\..\\x.so", CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
      {"not a library", text_file.wstring(), CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
      {"library without DllGetClassObject", kNoEntryLibrary.wstring(), CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
      {"library serving another class", kCounterServer.wstring(), CLSCTX_INPROC_SERVER, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring class_key = tolmira::com::class_key_name(CLSID_Elsewhere);
    // Each case starts with no class key, so a server value from the case before cannot carry
    // over. The delete's result is ignored because the key is absent on the first round.
    tolmira::registry::Key(tolmira::registry::HKEY_CLASSES_ROOT).delete_tree(class_key);
    if (c.server) {
      ASSERT_EQ(tolmira::registry::write_string(tolmira::registry::HKEY_CLASSES_ROOT, class_key + L"\\InprocServer32",
                                                L"", *c.server),
                ERROR_SUCCESS);
    }
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(CLSID_Elsewhere, nullptr, c.context, IID_IUnknown, &object), c.result);
    EXPECT_EQ(object, nullptr);
  }
  // A library that is no server is not kept.
  EXPECT_FALSE(is_loaded(kNoEntryLibrary));
}

TEST_F(Activation, FindsTheLibraryWhereItsRegisteredPathLeads) {
  struct Case {
    const char* what;
    std::wstring registered;
    stdfs::path installed;  // where the test puts a copy of the server
  };
  // Each case copies the server to where its registered path should lead. The Windows-form path
  // C:\Servers\Counter.so is expected under drives/c of the root, and a bare name under system.
  const Case cases[] = {
      {"bare name: the system directory", L"counter.so", root_.path() / "system" / "counter.so"},
      {"Windows-form path", L"C:\\Servers\\Counter.so", root_.path() / "drives" / "c" / "Servers" / "Counter.so"},
      {"path of this machine", (root_.path() / "lib" / "counter.so").wstring(), root_.path() / "lib" / "counter.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::create_directories(c.installed.parent_path());
    stdfs::copy_file(kCounterServer, c.installed);
    ASSERT_EQ(register_inproc_class(counter_class(c.registered)), S_OK);

    ICounter* counter = create_counter();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(is_loaded(c.installed));
    // The copy, not the build output, is what got loaded, which shows the registered path was
    // followed.
    EXPECT_FALSE(is_loaded(kCounterServer));
    EXPECT_EQ(counter->Release(), 0u);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(is_loaded(c.installed));
  }
}

TEST_F(Activation, ThreadsCreateAndReleaseAtTheSameTime) {
  // The first creations race to load the library; it is loaded once.
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> creators;
  for (int t = 0; t < kThreads; ++t) {
    creators.emplace_back([&failures, t] {
      for (int round = 0; round < kRounds; ++round) {
        ICounter* counter = create_counter();
        // Each thread counts only in its own slot of failures, so no lock is needed.
        if (counter == nullptr || counter->Increment() != 1 || counter->Release() != 0) ++failures[t];
      }
    });
  }
  for (std::thread& creator : creators) creator.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  // Nothing is alive now, yet nothing has freed the library; TearDown's CoFreeUnusedLibraries
  // unloads it.
  EXPECT_TRUE(is_loaded(kCounterServer));
}

TEST(ActivationRegistry, ADamagedRegistryIsReportedAsUnreadable) {
  tolmira::testing::TempRoot root;
  stdfs::create_directories(root.path() / "registry");
  // The hive holds plain text. No class was registered here, yet both lookups must report
  // REGDB_E_READREGDB rather than REGDB_E_CLASSNOTREG.
  std::ofstream(root.path() / "registry" / "machine.hive") << "damaged\n";
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter, &object), REGDB_E_READREGDB);
  EXPECT_EQ(object, nullptr);
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(L"Tolmira.Counter.1", &clsid), REGDB_E_READREGDB);
}

TEST(Apartment, InitialisationIsCountedPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // A second CoInitialize on the same thread gives S_FALSE, while another thread's first call
  // gives S_OK, so the count is kept per thread.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  CoUninitialize();
  CoUninitialize();  // unmatched: nothing happens
  // With the count back at zero, initialising again starts over with S_OK.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

}  // namespace
