/*
 * Tests that in-process class and type library registration write, replace and remove the expected
 * keys under HKEY_CLASSES_ROOT, and that CLSIDFromProgID finds classes through those keys. Each
 * test registers through the com server functions, then reads the keys back with dump_classes_key.
 * Its entries take the form "subkey|value=data", with an empty subkey for the key itself and an
 * empty value name for its default value. The ClassRegistration tests start from counter_class,
 * and the TypeLibraryRegistration tests from a 1.0 library whose identifier is CLSID_Counter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/activation/class_lookup.h"
#include "platform/com/servers/class_registration.h"
#include "platform/com/servers/type_library_registration.h"
#include "testing/com/counter_server.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "testing/registry_dump.h"
#include "testing/temp_root.h"

namespace {

using tolmira::testing::dump_classes_key;
using tolmira::com::class_key_name;
using tolmira::com::InprocClass;
using tolmira::com::register_inproc_class;
using tolmira::com::unregister_inproc_class;
using tolmira::registry::HKEY_CLASSES_ROOT;
using tolmira::registry::Key;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// The braced text that registration writes for CLSID_Counter, used to build expected values and
// key names.
const std::wstring kClassText = L"{6A0E4F11-92B7-4C3D-8E5A-1B2C3D4E5F60}";


class ClassRegistration : public ::testing::Test {
 protected:
  tolmira::testing::TempRoot root_;
  // The dumps below show that counter_class gives the description "Counter Class", ProgID
  // Tolmira.Counter.1, version-independent ProgID Tolmira.Counter and no threading model; tests
  // change fields on this copy before registering.
  InprocClass class_ = counter_class(L"/opt/servers/counter.so");
};

TEST_F(ClassRegistration, WritesTheClassAndBothProgIds) {
  // A threading model is written as the ThreadingModel value of InprocServer32 only when one is
  // set; the next test, which sets none, gets no such value.
  class_.threading_model = L"both";
  ASSERT_EQ(register_inproc_class(class_), S_OK);

  EXPECT_THAT(dump_classes_key(class_key_name(CLSID_Counter)),
              ElementsAre(L"|=Counter Class", L"InprocServer32|=/opt/servers/counter.so",
                          L"InprocServer32|ThreadingModel=both", L"ProgID|=Tolmira.Counter.1",
                          L"VersionIndependentProgID|=Tolmira.Counter"));
  // Both ProgID keys carry the class description and point back to the class by its text form.
  EXPECT_THAT(dump_classes_key(L"Tolmira.Counter.1"), ElementsAre(L"|=Counter Class", L"CLSID|=" + kClassText));
  EXPECT_THAT(dump_classes_key(L"Tolmira.Counter"), ElementsAre(L"|=Counter Class", L"CLSID|=" + kClassText));
}

TEST_F(ClassRegistration, WritesNoThreadingModelOrProgIdThatIsNotGiven) {
  // An empty version-independent ProgID writes neither the class's VersionIndependentProgID value
  // nor a Tolmira.Counter key.
  class_.version_independent_prog_id.clear();
  ASSERT_EQ(register_inproc_class(class_), S_OK);
  EXPECT_THAT(dump_classes_key(class_key_name(CLSID_Counter)),
              ElementsAre(L"|=Counter Class", L"InprocServer32|=/opt/servers/counter.so",
                          L"ProgID|=Tolmira.Counter.1"));
  EXPECT_THAT(dump_classes_key(L"Tolmira.Counter"), IsEmpty());
}

TEST_F(ClassRegistration, RegisteringAgainReplacesTheClassKey) {
  ASSERT_EQ(register_inproc_class(class_), S_OK);
  // A subkey that registration never writes; it would survive the second call if registering only
  // added values over the old key.
  ASSERT_EQ(tolmira::registry::write_string(HKEY_CLASSES_ROOT, class_key_name(CLSID_Counter) + L"\\Stale", L"",
                                            L"left over"),
            ERROR_SUCCESS);
  // A relative path is stored exactly as given, replacing the earlier full path.
  class_.server_path = L"counter.so";
  ASSERT_EQ(register_inproc_class(class_), S_OK);
  EXPECT_THAT(dump_classes_key(class_key_name(CLSID_Counter)),
              ElementsAre(L"|=Counter Class", L"InprocServer32|=counter.so", L"ProgID|=Tolmira.Counter.1",
                          L"VersionIndependentProgID|=Tolmira.Counter"));
}

TEST_F(ClassRegistration, UnregisteringRemovesTheKeysAndMayBeRepeated) {
  ASSERT_EQ(register_inproc_class(class_), S_OK);
  ASSERT_EQ(unregister_inproc_class(class_), S_OK);
  EXPECT_THAT(dump_classes_key(class_key_name(CLSID_Counter)), IsEmpty());
  EXPECT_THAT(dump_classes_key(L"Tolmira.Counter.1"), IsEmpty());
  EXPECT_THAT(dump_classes_key(L"Tolmira.Counter"), IsEmpty());
  // Removing the class must not take the shared CLSID parent key with it.
  Key clsid_key;
  EXPECT_EQ(clsid_key.open(HKEY_CLASSES_ROOT, L"CLSID"), ERROR_SUCCESS);
  // A second unregistration finds nothing to remove and still succeeds.
  EXPECT_EQ(unregister_inproc_class(class_), S_OK);
}

TEST_F(ClassRegistration, RefusesAProgIdThatIsNotOneKeyName) {
  ASSERT_EQ(register_inproc_class(class_), S_OK);
  InprocClass nested = class_;
  // This ProgID holds a backslash, so it names a nested key: here the class key itself, which
  // writing or deleting a ProgID key of that name would hit.
  nested.prog_id = L"CLSID\\" + kClassText;
  EXPECT_EQ(register_inproc_class(nested), E_INVALIDARG);
  EXPECT_EQ(unregister_inproc_class(nested), E_INVALIDARG);
  // The class key still holds its description, so neither refused call changed it.
  EXPECT_THAT(dump_classes_key(class_key_name(CLSID_Counter)), ::testing::Contains(L"|=Counter Class"));
}

TEST_F(ClassRegistration, ProgIdLookup) {
  ASSERT_EQ(register_inproc_class(class_), S_OK);
  // Outer\Inner has a valid CLSID below it, so its refusal in the table shows that a ProgID with a
  // backslash is not looked up as a key path.
  ASSERT_EQ(tolmira::registry::write_string(HKEY_CLASSES_ROOT, L"Outer\\Inner\\CLSID", L"", kClassText),
            ERROR_SUCCESS);
  // A CLSID value that does not parse, and below it a ProgID key with no CLSID subkey, must both
  // fail like an unknown name.
  ASSERT_EQ(tolmira::registry::write_string(HKEY_CLASSES_ROOT, L"Broken.1\\CLSID", L"", L"{not a class}"),
            ERROR_SUCCESS);
  ASSERT_EQ(tolmira::registry::write_string(HKEY_CLASSES_ROOT, L"NoClass.1", L"", L"Described only"),
            ERROR_SUCCESS);
  struct Case {
    const wchar_t* prog_id;
    HRESULT result;
  };
  // Lookup ignores case: "tolmira.counter" finds the version-independent key. Every failure,
  // including an empty or null ProgID, gives CO_E_CLASSSTRING.
  const Case cases[] = {
      {L"Tolmira.Counter.1", S_OK},       {L"tolmira.counter", S_OK},
      {L"Tolmira.Nothing", CO_E_CLASSSTRING}, {L"", CO_E_CLASSSTRING},
      {L"Outer\\Inner", CO_E_CLASSSTRING},  {L"Broken.1", CO_E_CLASSSTRING},
      {L"NoClass.1", CO_E_CLASSSTRING},     {nullptr, CO_E_CLASSSTRING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.prog_id ? c.prog_id : L"(null)")));
    // Starts from a value neither outcome produces, so the check below proves that a failed lookup
    // writes CLSID_NULL rather than leaving the output alone.
    CLSID clsid = IID_IUnknown;
    EXPECT_EQ(CLSIDFromProgID(c.prog_id, &clsid), c.result);
    EXPECT_EQ(clsid, c.result == S_OK ? CLSID_Counter : CLSID_NULL);
  }
  // A null output pointer is refused with E_INVALIDARG even for a ProgID that exists.
  EXPECT_EQ(CLSIDFromProgID(L"Tolmira.Counter.1", nullptr), E_INVALIDARG);
}

// The type library of a server, version 1.0, and a second version beside it.
class TypeLibraryRegistration : public ::testing::Test {
 protected:
  tolmira::testing::TempRoot root_;
  // Version 1.0 of the library, using the class identifier as its own; its key is
  // TypeLib\<identifier>\1.0.
  tolmira::com::TypeLibrary library_{CLSID_Counter, 1, 0, L"Counter 1.0 Type Library", L"/opt/servers/counter.so"};
};

TEST_F(TypeLibraryRegistration, WritesTheVersionWithItsFileAndFolder) {
  ASSERT_EQ(tolmira::com::register_type_library(library_), S_OK);
  EXPECT_EQ(tolmira::com::type_library_key_name(library_), L"TypeLib\\" + kClassText + L"\\1.0");
  // Besides the description and the file under 0\win32, registration writes FLAGS 0 and a HELPDIR
  // that is the file's folder: /opt/servers/counter.so gives /opt/servers.
  EXPECT_THAT(dump_classes_key(L"TypeLib\\" + kClassText),
              UnorderedElementsAre(L"1.0|=Counter 1.0 Type Library", L"1.0\\0\\win32|=/opt/servers/counter.so",
                                   L"1.0\\FLAGS|=0", L"1.0\\HELPDIR|=/opt/servers"));
}

TEST_F(TypeLibraryRegistration, UnregisteringLeavesOtherVersionsAndThenRemovesTheLibrary) {
  tolmira::com::TypeLibrary second = library_;
  // Minor 10 is written in hexadecimal, so this version's key is 1.a, as the check after the first
  // unregistration expects.
  second.minor = 10;
  ASSERT_EQ(tolmira::com::register_type_library(library_), S_OK);
  ASSERT_EQ(tolmira::com::register_type_library(second), S_OK);
  ASSERT_EQ(tolmira::com::unregister_type_library(library_), S_OK);
  // The 1.0 key goes while 1.a stays; the library's key is removed only with its last version,
  // after which TypeLib has no subkey left.
  EXPECT_THAT(dump_classes_key(L"TypeLib\\" + kClassText + L"\\1.0"), IsEmpty());
  EXPECT_THAT(dump_classes_key(L"TypeLib\\" + kClassText + L"\\1.a"), Not(IsEmpty()));
  ASSERT_EQ(tolmira::com::unregister_type_library(second), S_OK);
  Key typeLibraries;
  ASSERT_EQ(typeLibraries.open(HKEY_CLASSES_ROOT, L"TypeLib"), ERROR_SUCCESS);
  std::wstring left;
  // On failure, the name of any leftover subkey is printed.
  EXPECT_EQ(typeLibraries.enum_key(0, left), ERROR_NO_MORE_ITEMS) << tolmira::text::narrow(left);
  EXPECT_EQ(tolmira::com::unregister_type_library(second), S_OK) << "nothing left to remove";
}

}  // namespace
