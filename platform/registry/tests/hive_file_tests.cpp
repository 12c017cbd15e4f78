/*
 * Tests the hive files on disk. A damaged machine or volatile file makes every call on that hive
 * return ERROR_BADDB, and the file is left exactly as it was. A hand-edited file is read, volatile
 * keys whose parent is gone are dropped, and the file is rewritten only when something changed.
 * New files get mode 0660 while a rewrite keeps the file's mode. The fixture's machine_hive,
 * volatile_machine_hive, read_file and write_file reach the files behind the API.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

namespace tolmira::registry::test {
namespace {

using HiveFile = RegistryTest;

// Lists only the folder's direct entries, in the iterator's order and unsorted.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

// Fills the hive with enough keys and values that a cut lands mid-way.
void fill_hive() {
  for (int i = 0; i < 20; ++i) {
    const std::wstring subkey = L"SOFTWARE\\Tolmira\\Key" + std::to_wstring(i);
    ASSERT_EQ(write_string(HKEY_LOCAL_MACHINE, subkey, L"Text", L"value number " + std::to_wstring(i)),
              ERROR_SUCCESS);
    ASSERT_EQ(write_dword(HKEY_LOCAL_MACHINE, subkey, L"Number", static_cast<DWORD>(i)), ERROR_SUCCESS);
  }
}

TEST_F(HiveFile, ADamagedHiveFailsEveryCallAndIsLeftUntouched) {
  // fill_hive's ASSERT macros only return from fill_hive, so this check stops the test itself.
  ASSERT_NO_FATAL_FAILURE(fill_hive());
  const std::string good = read_file(machine_hive());
  // Each text is a whole file. The valid pieces show the format: a "#tolmira-registry 1" header,
  // [path] key lines, "name"=type:data value lines, and a final "#end". A dword holds at most
  // eight hex digits, so nine is damage. Anything after "#end" is damage too.
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"cut in half", good.substr(0, good.size() / 2)},
      {"cut before the end line", good.substr(0, good.rfind("#end"))},
      {"empty file", ""},
      {"garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0garbage", 16)},
      {"invalid UTF-8", "#tolmira-registry 1\n[A\xff]\n#end\n"},
      {"value before any key", "#tolmira-registry 1\n\"v\"=dword:1\n#end\n"},
      {"unknown type", "#tolmira-registry 1\n[A]\n\"v\"=qword:1\n#end\n"},
      {"bad escape", "#tolmira-registry 1\n[A]\n\"v\"=sz:\"\\q\"\n#end\n"},
      {"unterminated text", "#tolmira-registry 1\n[A]\n\"v\"=sz:\"abc\n#end\n"},
      {"bad hex", "#tolmira-registry 1\n[A]\n\"v\"=hex:1,zz\n#end\n"},
      {"dword too long", "#tolmira-registry 1\n[A]\n\"v\"=dword:123456789\n#end\n"},
      {"bad key path", "#tolmira-registry 1\n[A\\\\B]\n#end\n"},
      {"text after the end", good + "[More]\n"},
  };
  for (const auto& c : cases) {
    write_file(machine_hive(), c.text);
    // Taken before any call, so a temporary or backup file added by a failing call shows up in the
    // comparison below.
    const auto before = files_in(machine_hive().parent_path());

    Key key;
    std::wstring text;
    EXPECT_EQ(key.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Key1"), ERROR_BADDB) << c.label;
    EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Key1", L"Text", text), ERROR_BADDB)
        << c.label;
    EXPECT_EQ(write_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\New", L"n", 1), ERROR_BADDB) << c.label;
    // The enumeration of HKEY_CLASSES_ROOT fails as well, because that root reads the machine
    // hive.
    EXPECT_EQ(Key(HKEY_LOCAL_MACHINE).delete_tree(L"SOFTWARE"), ERROR_BADDB) << c.label;
    EXPECT_EQ(Key(HKEY_CLASSES_ROOT).enum_key(0, text), ERROR_BADDB) << c.label;

    EXPECT_EQ(read_file(machine_hive()), c.text) << c.label;
    EXPECT_EQ(files_in(machine_hive().parent_path()), before) << c.label << ": no file added";
  }

  // No reset is needed: the next call reads the repaired file afresh.
  write_file(machine_hive(), good);  // the administrator's repair
  std::wstring text;
  EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Key7", L"Text", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"value number 7");
}

TEST_F(HiveFile, ADamagedVolatileFileFailsTheHiveToo) {
  // The volatile option puts this key in the volatile file, which is then cut in half.
  ASSERT_EQ(write_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run", L"n", 1, REG_OPTION_VOLATILE), ERROR_SUCCESS);
  const std::string good = read_file(volatile_machine_hive());
  write_file(volatile_machine_hive(), good.substr(0, good.size() / 2));
  DWORD n = 0;
  EXPECT_EQ(read_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run", L"n", n), ERROR_BADDB);
  // A write to a key that is not volatile also fails, so the whole machine hive is refused.
  EXPECT_EQ(write_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Other", L"n", 1), ERROR_BADDB);
  EXPECT_EQ(read_file(volatile_machine_hive()), good.substr(0, good.size() / 2));
}

TEST_F(HiveFile, AcceptsAHandEditedFile) {
  // Shows what a hand edit may contain: CRLF line ends, a ";" comment line, a blank line, no
  // newline after "#end", "@" for the default value and hex dwords without leading zeros. The key
  // appears a second time in another case. Both blocks go to the same key, and the later "Level"
  // value B (11) wins over A (10).
  write_file(machine_hive(),
             "#tolmira-registry 1\r\n"
             "; edited by hand\r\n"
             "\r\n"
             "[SOFTWARE\\Tolmira\\Deep]\r\n"
             "@=sz:\"default\"\r\n"
             "\"Level\"=dword:A\r\n"
             "[software\\tolmira\\deep]\r\n"
             "\"Level\"=dword:B\r\n"
             "#end");
  std::wstring text;
  DWORD level = 0;
  EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Deep", L"", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"default");
  EXPECT_EQ(read_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Deep", L"Level", level), ERROR_SUCCESS);
  EXPECT_EQ(level, 11u);
}

TEST_F(HiveFile, VolatileKeysWhoseParentIsGoneAreDropped) {
  // The machine hive has no SOFTWARE\Missing, so the key below it is dropped. "Live" sits directly
  // under the root and is kept.
  write_file(volatile_machine_hive(),
             "#tolmira-registry 1\n"
             "[SOFTWARE\\Missing\\Orphan]\n"
             "\"x\"=dword:00000001\n"
             "[Live]\n"
             "\"y\"=dword:00000002\n"
             "#end\n");
  DWORD y = 0;
  EXPECT_EQ(read_dword(HKEY_LOCAL_MACHINE, L"Live", L"y", y), ERROR_SUCCESS);
  EXPECT_EQ(y, 2u);
  EXPECT_EQ(read_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Missing\\Orphan", L"x", y), ERROR_FILE_NOT_FOUND);
}

TEST_F(HiveFile, ReplacesTheFileWholeAndOnlyWhenSomethingChanged) {
  ASSERT_EQ(write_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"n", 1), ERROR_SUCCESS);
  // A mode other than the default, so the check below shows that a rewrite keeps the file's own
  // mode.
  std::filesystem::permissions(machine_hive(), std::filesystem::perms(0600));
  const auto text_before = read_file(machine_hive());
  const auto written = std::filesystem::last_write_time(machine_hive());
  Key key;
  // The key already exists, so creating it writes nothing and the modification time stays equal.
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira"), ERROR_SUCCESS);  // exists: no write
  EXPECT_EQ(std::filesystem::last_write_time(machine_hive()), written);

  ASSERT_EQ(key.set_dword(L"n", 2), ERROR_SUCCESS);
  EXPECT_NE(read_file(machine_hive()), text_before);
  EXPECT_EQ(std::filesystem::status(machine_hive()).permissions(), std::filesystem::perms(0600))
      << "the file keeps its mode";
  const auto files = files_in(machine_hive().parent_path());
  // Exactly two entries remain, the hive and its lock.
  EXPECT_EQ(files.size(), 2u) << "the hive and its lock, no temporary file left";
}

// The hives hold passwords: a new hive and its lock are for their owner and
// the folder's group only, whatever the umask (they were once readable by
// every local user), and a rewritten hive keeps its group and mode.
TEST_F(HiveFile, AHiveIsForItsOwnerAndGroupOnly) {
  // Under umask 022 a file created with the usual 0666 would come out 0644. The expected 0660 has
  // group write and no access for others, so the registry sets the mode itself.
  const mode_t umask_before = ::umask(022);
  const std::filesystem::path folder = machine_hive().parent_path();
  std::filesystem::create_directories(folder);
  // The group the platform root's set-up gives the folder, as a number: a
  // new file takes a set-group-id folder's group.
  constexpr gid_t kAdministrators = 64821;
  // The group checks run only as root and only when chown and chmod succeed. 02770 is set-group-id
  // plus full access for owner and group.
  const bool grouped = ::geteuid() == 0 && ::chown(folder.c_str(), 0, kAdministrators) == 0 &&
                       ::chmod(folder.c_str(), 02770) == 0;
  ASSERT_EQ(write_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"Database Password", L"secret"), ERROR_SUCCESS);
  // The lock file, machine.lock, sits next to the hive and gets the same mode.
  for (const auto& file : {machine_hive(), folder / "machine.lock"}) {
    struct stat made {};
    ASSERT_EQ(::stat(file.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0660u) << file;
    if (grouped) {
      EXPECT_EQ(made.st_gid, kAdministrators) << file;
    }
  }

  // Set to 0640 to show that the rewrite below keeps this mode rather than resetting it to 0660.
  std::filesystem::permissions(machine_hive(), std::filesystem::perms(0640));
  ASSERT_EQ(write_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"Database Password", L"changed"), ERROR_SUCCESS);
  struct stat rewritten {};
  ASSERT_EQ(::stat(machine_hive().c_str(), &rewritten), 0);
  EXPECT_EQ(rewritten.st_mode & 07777, 0640u);
  if (grouped) {
    EXPECT_EQ(rewritten.st_gid, kAdministrators);
  }
  ::umask(umask_before);
}

}  // namespace
}  // namespace tolmira::registry::test
