// Changes of several keys made as one write, or not at all.
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

namespace tolmira::registry::test {
namespace {

using ChangeSetTest = RegistryTest;

// Stages changes for the machine hive, the classes root and the user hive, then applies them with
// a single apply. The generation of each of the two hives must rise by exactly one, which is one
// write per hive and not one per change. Deleting a tree or a value that does not exist ("Never",
// "NeverThere") does not fail the set.
TEST_F(ChangeSetTest, AllChangesOfBothHivesAreMadeWithOneWriteEach) {
  ASSERT_EQ(write_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Old\\Below", L"x", L"1"), ERROR_SUCCESS);
  ASSERT_EQ(write_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Site", L"Gone", L"1"), ERROR_SUCCESS);
  const ChangeStamp machine = change_stamp(HKEY_LOCAL_MACHINE);
  const ChangeStamp user = change_stamp(HKEY_CURRENT_USER);

  // set_string, set_dword, set_value and delete_value take no key. Each acts on the key of the
  // latest create_key in the set.
  ChangeSet changes;
  changes.delete_tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Old");
  changes.delete_tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Never");
  changes.create_key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Site");
  changes.set_string(L"Name", L"north");
  changes.set_dword(L"Count", 7);
  changes.delete_value(L"Gone");
  changes.delete_value(L"NeverThere");
  changes.create_key(HKEY_CLASSES_ROOT, L"tolmira.file");
  changes.set_string(L"", L"a class");
  changes.create_key(HKEY_CURRENT_USER, L"Software\\Mine");
  changes.set_value(L"Blob", REG_BINARY, {1, 2, 3});
  ASSERT_EQ(changes.apply(), ERROR_SUCCESS);

  EXPECT_EQ(change_stamp(HKEY_LOCAL_MACHINE).generation, machine.generation + 1);
  EXPECT_EQ(change_stamp(HKEY_CURRENT_USER).generation, user.generation + 1);
  Key old;
  EXPECT_EQ(old.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Old"), ERROR_FILE_NOT_FOUND);
  std::wstring text;
  EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Site", L"Name", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"north");
  DWORD number = 0;
  EXPECT_EQ(read_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Site", L"Count", number), ERROR_SUCCESS);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Site", L"Gone", text), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\tolmira.file", L"", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"a class");
  Key mine;
  ASSERT_EQ(mine.open(HKEY_CURRENT_USER, L"Software\\Mine"), ERROR_SUCCESS);
  std::vector<BYTE> blob;
  EXPECT_EQ(mine.query_binary(L"Blob", blob), ERROR_SUCCESS);
  EXPECT_EQ(blob, (std::vector<BYTE>{1, 2, 3}));
}

// Every case ends the same set with one change that fails, after five valid changes to both hives.
// apply must return that case's error. The machine hive file must stay byte for byte as captured,
// and neither hive's generation may move.
TEST_F(ChangeSetTest, AFailingChangeLeavesEveryHiveAsItWas) {
  ASSERT_EQ(write_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Site", L"Name", L"south"), ERROR_SUCCESS);
  ASSERT_EQ(write_string(HKEY_CURRENT_USER, L"Software\\Mine", L"Name", L"east"), ERROR_SUCCESS);
  Key volatile_key;
  // The volatile key SOFTWARE\Run is the parent under which the third case tries to create a
  // lasting key.
  ASSERT_EQ(volatile_key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run", REG_OPTION_VOLATILE), ERROR_SUCCESS);
  const std::string machine_text = read_file(machine_hive());
  const ChangeStamp machine = change_stamp(HKEY_LOCAL_MACHINE);
  const ChangeStamp user = change_stamp(HKEY_CURRENT_USER);

  // last is a plain function pointer, so the lambdas below may capture nothing.
  struct Case {
    const char* what;
    void (*last)(ChangeSet&);
    LONG expected;
  };
  const Case cases[] = {
      {"a value without a key",
       [](ChangeSet& c) {
         // After delete_tree the set has no current key, so the set_string that follows fails with
         // ERROR_INVALID_HANDLE.
         c.delete_tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\New");
         c.set_string(L"x", L"y");
       },
       ERROR_INVALID_HANDLE},
      {"a bad key name", [](ChangeSet& c) { c.create_key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\\\Twice"); },
       ERROR_BAD_PATHNAME},
      {"a lasting key below a volatile one",
       [](ChangeSet& c) { c.create_key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run\\Lasting"); }, ERROR_CHILD_MUST_BE_VOLATILE},
      {"a value name too long",
       [](ChangeSet& c) {
         c.create_key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Site");
         // One character past kMaxValueNameChars.
         c.set_string(std::wstring(kMaxValueNameChars + 1, L'n'), L"y");
       },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    ChangeSet changes;
    changes.create_key(HKEY_CURRENT_USER, L"Software\\Mine");
    changes.set_string(L"Name", L"west");
    changes.delete_tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Site");
    changes.create_key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\New");
    changes.set_dword(L"n", 1);
    c.last(changes);
    EXPECT_EQ(changes.apply(), c.expected) << c.what;
    EXPECT_EQ(read_file(machine_hive()), machine_text) << c.what;
    EXPECT_EQ(change_stamp(HKEY_LOCAL_MACHINE).generation, machine.generation) << c.what;
    EXPECT_EQ(change_stamp(HKEY_CURRENT_USER).generation, user.generation) << c.what;
  }
  // Every case set "Name" to "west", yet the user hive still reads "east".
  std::wstring text;
  EXPECT_EQ(read_string(HKEY_CURRENT_USER, L"Software\\Mine", L"Name", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"east");
}

// A key of many values: set, read back and replaced through the index of
// its names in time linear in their number (a search of every value per
// value would take minutes and overrun the test's limit).
TEST_F(ChangeSetTest, AKeyOfManyValuesStaysLinear) {
  constexpr int kValues = 50000;
  ChangeSet changes;
  changes.create_key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Many");
  for (int i = 0; i < kValues; ++i) changes.set_dword(L"Value" + std::to_wstring(i), static_cast<DWORD>(i));
  // Matched without regard to case, "VALUE17" replaces the data of Value17 rather than adding a
  // value.
  changes.set_dword(L"VALUE17", 4242);
  // The delete and the set of "Value18" leave the count at kValues. The value set again moves to
  // the end of the enumeration with the new spelling.
  changes.delete_value(L"value18");
  changes.set_dword(L"Value18", 18);
  ASSERT_EQ(changes.apply(), ERROR_SUCCESS);

  Key key;
  ASSERT_EQ(key.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Many"), ERROR_SUCCESS);
  KeyInfo info;
  ASSERT_EQ(key.query_info(info), ERROR_SUCCESS);
  EXPECT_EQ(info.values, static_cast<DWORD>(kValues));
  DWORD number = 0;
  EXPECT_EQ(key.query_dword(L"value17", number), ERROR_SUCCESS);
  EXPECT_EQ(number, 4242u);
  EXPECT_EQ(key.query_dword(L"VALUE49999", number), ERROR_SUCCESS);
  EXPECT_EQ(number, 49999u);
  std::wstring last;
  // Index kValues - 1, which is 49999, is the last value.
  EXPECT_EQ(key.enum_value(kValues - 1, last), ERROR_SUCCESS);
  EXPECT_EQ(last, L"Value18") << "a value deleted and set again goes last";
}

}  // namespace
}  // namespace tolmira::registry::test
