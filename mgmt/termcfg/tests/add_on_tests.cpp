// The add-ons of the terminal: the build of one, its removal, and the list
// of all of them kept in a file of the repository.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "mgmt/termcfg/tests/nostel_fixture.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"

namespace nostel_testing {
namespace {

constexpr const char* kAddOnKey = "Software\\Pryx\\AddOn";

// The three aliases below share this fixture, so each test group gets its own name in the gtest
// report.
class AddOnsFixture : public NostelTest {
 protected:
  // Installs an add-on on the terminal: a key below its add-on key.
  void Install(const std::string& name) {
    // Install writes to the simulated terminal through the SNMP access layer directly, not through
    // the library under test. It sets top key 2, the subkey, the value name, type and data, and
    // writes the state last.
    auto request = cobbrel_testing::MakeRequest(kUnitAddress, kUnitMac, "KLX4100");
    const std::pair<const char*, std::string> steps[] = {
        {"EntOidRegistryValueTopKey", "2"},   {"EntOidRegistryValueSubKey", std::string(kAddOnKey) + "\\" + name},
        {"EntOidRegistryValueName", "Build"}, {"EntOidRegistryValueType", "3"},
        {"EntOidRegistryValueData", "1"},     {"EntOidRegistryValueState", "1"},
    };
    // An ASSERT failure ends only this helper, not the test that called it, so the caller keeps
    // running after a failed install.
    for (const auto& [oid, value] : steps) {
      tolmira::text::copy_bounded(request->req.oidName, oid);
      // The request's value text is streamed on failure, so a failing step shows the terminal's
      // own error text.
      ASSERT_EQ(SetSNMPValue(&request->req, value.c_str(), &init_, &err_), 1) << request->req.value;
    }
  }

  std::string ListEntry(const std::filesystem::path& file, const char* mac = kUnitMac) {
    // The list line is kept in the AddOn section under the terminal's MAC. "(none)" tells a
    // missing line apart from an empty one.
    return tolmira::profile::read_string(file, "AddOn", mac, "(none)");
  }

  // The files of the platform root named `name`, wherever they lie.
  std::size_t FilesNamed(const std::string& name) {
    std::size_t count = 0;
    // The walk covers the whole platform root, so a file written outside the repository is still
    // found.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path())) {
      if (entry.path().filename() == name) ++count;
    }
    return count;
  }

  // This output buffer is shared by the tests and has the size that the library's text outputs
  // expect.
  char out_[kNostelTextOutputSize] = {};
};

using AddOnList = AddOnsFixture;
using AddOnVersion = AddOnsFixture;
using AddOnRemoval = AddOnsFixture;

TEST_F(AddOnVersion, BuildOfAnInstalledAddOn) {
  ASSERT_EQ(GetAddonVersion(&unit_, &init_, "ICA", out_, &err_), 1) << err_.text;
  EXPECT_STREQ(out_, "102");
  // GetAddonVersion reads the build under its own spelling of the add-on key, which differs from
  // kAddOnKey used by Install.
  EXPECT_EQ(UnitValue("EntOidRegistryValueSubKey"), "Software\\PRYX\\Addon\\ICA");

  // The buffer is filled first so that the test can show a failed read leaves the output as it
  // was.
  std::strcpy(out_, "old");
  EXPECT_EQ(GetAddonVersion(&unit_, &init_, "Missing", out_, &err_), 0);
  // The terminal refuses to read a missing value: snmpd answers badValue.
  EXPECT_EQ(err_.code, 4603);
  EXPECT_STREQ(out_, "old");
}

TEST_F(AddOnVersion, NamesThatAreNoPlainKeyNameAreRefusedBeforeAnyRequest) {
  // An empty name and a null name share code 1216. A name with "..", a slash, a backslash or a
  // line break gets 2002. The text is checked for GetAddonVersion, and only the code for
  // DeleteAddOn.
  const struct {
    const char* name;
    std::int32_t code;
    const char* text;
  } cases[] = {
      {"", 1216, "CV: no addon sepcified"},
      {nullptr, 1216, "CV: no addon sepcified"},
      {"..\\ICA", 2002, "AddOn: add-on name holds a line break, '..' or a path separator"},
      {"ICA/../RDP", 2002, "AddOn: add-on name holds a line break, '..' or a path separator"},
      {"ICA\\x", 2002, "AddOn: add-on name holds a line break, '..' or a path separator"},
      {"ICA\r\nRDP", 2002, "AddOn: add-on name holds a line break, '..' or a path separator"},
  };
  for (const auto& c : cases) {
    // The error record is reset before each call, so each check sees only that call's code and
    // text.
    err_ = ErrorStruct{};
    EXPECT_EQ(GetAddonVersion(&unit_, &init_, c.name, out_, &err_), 0);
    EXPECT_EQ(err_.code, c.code);
    EXPECT_STREQ(err_.text, c.text);
    err_ = ErrorStruct{};
    EXPECT_EQ(DeleteAddOn(&unit_, &init_, c.name, &err_), 0);
    EXPECT_EQ(err_.code, c.code);
  }
  // No request at all proves that the names are refused before the terminal is contacted.
  EXPECT_EQ(Requests(), 0u);
}

TEST_F(AddOnRemoval, TheTerminalRemovesTheAddOnAndReboots) {
  // The trace expected below: the trap server is set, then the add-on key and the value name
  // "_RAparam1_" with the add-on's name as data, then RegAction 3 and a reboot request.
  ASSERT_EQ(DeleteAddOn(&unit_, &init_, "RDP", &err_), 1) << err_.text;
  EXPECT_EQ(UnitValue("EntOidTrapServer5"), "127.0.0.1");
  EXPECT_EQ(UnitValue("EntOidRegistryValueSubKey"), kAddOnKey);
  EXPECT_EQ(UnitValue("EntOidRegistryValueName"), "_RAparam1_");
  EXPECT_EQ(UnitValue("EntOidRegistryValueData"), "RDP");
  EXPECT_EQ(UnitValue("EntOidRegAction"), "3");
  EXPECT_EQ(UnitValue("EntOidRebootRequest"), "1");
}

TEST_F(AddOnList, ListOnlyWritesNoFile) {
  // kAddOnListOnly returns the list without writing a file, so the repository must still hold only
  // MGT.INI.
  ASSERT_EQ(GetAddOns(&unit_, &init_, out_, kAddOnListOnly, &err_), 1) << err_.text;
  EXPECT_STREQ(out_, "ICA,RDP");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(RepositoryFolder()), {}), 1) << "MGT.INI alone";
}

TEST_F(AddOnList, KeptInAFolderOfTheRepositoryUnderTheMac) {
  // The path is relative to the repository. The second terminal below names the same file with a
  // forward slash, so both separators reach one file.
  ASSERT_EQ(GetAddOns(&unit_, &init_, out_, "addons\\list.ini", &err_), 1) << err_.text;
  EXPECT_STREQ(out_, "ICA,RDP");
  const auto file = RepositoryFolder() / "addons" / "list.ini";
  EXPECT_EQ(ListEntry(file), "ICA,RDP");

  // A second terminal adds its own line to the same file.
  MacIpEntry other = MakeUnit(cobbrel_testing::kLongAddress, cobbrel_testing::kLongAddressMac);
  ASSERT_EQ(GetAddOns(&other, &init_, out_, "addons/list.ini", &err_), 1) << err_.text;
  // Lines are keyed by MAC, so the second terminal adds a line and the first terminal's line
  // stays.
  EXPECT_EQ(ListEntry(file, cobbrel_testing::kLongAddressMac), "ICA,RDP");
  EXPECT_EQ(ListEntry(file), "ICA,RDP");
}

TEST_F(AddOnList, TheFileMustHaveAFolderInsideTheRepository) {
  // A bare file name has no folder and gets 1214, as does a null one. Parent steps, a leading
  // backslash, a drive and a line break each leave the repository and get 2003.
  const struct {
    const char* file;
    std::int32_t code;
    const char* text;
  } cases[] = {
      {"evil.ini", 1214, "GetAddon: need path/filename"},
      {"..\\evil.ini", 2003, "GetAddon: path/filename must lie inside the repository"},
      {"addons\\..\\..\\evil.ini", 2003, "GetAddon: path/filename must lie inside the repository"},
      {"\\evil\\evil.ini", 2003, "GetAddon: path/filename must lie inside the repository"},
      {"C:\\evil\\evil.ini", 2003, "GetAddon: path/filename must lie inside the repository"},
      {"addons\\evil.ini\r\n[x]", 2003, "GetAddon: path/filename must lie inside the repository"},
      {nullptr, 1214, "GetAddon: need path/filename"},
  };
  for (const auto& c : cases) {
    err_ = ErrorStruct{};
    // out_ is cleared before each call, so the later check proves that every failing call still
    // filled in the list.
    out_[0] = '\0';
    EXPECT_EQ(GetAddOns(&unit_, &init_, out_, c.file, &err_), 0);
    EXPECT_EQ(err_.code, c.code);
    EXPECT_STREQ(err_.text, c.text);
    EXPECT_STREQ(out_, "ICA,RDP") << "the list is given back all the same";
  }
  // A file or folder named "evil" anywhere under the root would mean a refused path was written.
  EXPECT_EQ(FilesNamed("evil.ini"), 0u);
  EXPECT_EQ(FilesNamed("evil"), 0u);
}

TEST_F(AddOnList, AListUnfitForTheFileIsNotWritten) {
  // The add-on name holds "..", so the list that comes back is unfit to be written to a file.
  Install("a..b");
  ASSERT_EQ(GetAddOns(&unit_, &init_, out_, kAddOnListOnly, &err_), 1) << err_.text;
  EXPECT_NE(std::string(out_).find("a..b"), std::string::npos) << out_;

  // Listing alone succeeds, but writing the same list is refused with 2004, and the folder is
  // never created.
  EXPECT_EQ(GetAddOns(&unit_, &init_, out_, "addons\\list.ini", &err_), 0);
  EXPECT_EQ(err_.code, 2004);
  EXPECT_STREQ(err_.text, "GetAddons: add-on list holds a line break, '..' or a path separator");
  EXPECT_FALSE(std::filesystem::exists(RepositoryFolder() / "addons"));
}

TEST_F(AddOnList, FolderOrFileThatCannotBeWritten) {
  // A file takes the name the folder would need. Neither that path nor one two folders deep can be
  // created, both give 1213, and no folder is left behind.
  WriteRepositoryFile("taken", "a file where the folder would be");
  for (const char* file : {"missing\\sub\\list.ini", "taken\\list.ini"}) {
    err_ = ErrorStruct{};
    EXPECT_EQ(GetAddOns(&unit_, &init_, out_, file, &err_), 0) << file;
    EXPECT_EQ(err_.code, 1213) << file;
    EXPECT_STREQ(err_.text, "GetAddon: cannot create path/filename");
  }
  EXPECT_FALSE(std::filesystem::exists(RepositoryFolder() / "missing"));
}

TEST_F(AddOnList, AFailedEnumerationIsReported) {
  // Failing the set of EntOidRegistryKeyState makes the enumeration of the add-on key fail, which
  // the library reports as 1212.
  FailRequests("EntOidRegistryKeyState", "set");
  EXPECT_EQ(GetAddOns(&unit_, &init_, out_, kAddOnListOnly, &err_), 0);
  EXPECT_EQ(err_.code, 1212);
  EXPECT_STREQ(err_.text, "GetAddons: could not get enumerated list of addons");
}

}  // namespace
}  // namespace nostel_testing
