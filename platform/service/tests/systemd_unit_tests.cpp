/*
 * Tests the systemd unit that a service install writes when the configuration asks for one: the
 * escaped unit name, the exact unit text, the file and enablement link that install creates and
 * removal deletes, and the refusals. `TOLMIRA_SYSTEMD_UNIT_DIR` points the units at a folder
 * inside the temporary root, so no real systemd folder is touched. Where `systemd-analyze` is
 * present, the written unit is also passed through its check.
 */
#include <gtest/gtest.h>

#include <grp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/service/service_control.h"
#include "platform/service/systemd_unit.h"
#include "testing/process/nss_wrapped_run.h"
#include "testing/temp_root.h"

namespace tolmira::service {
namespace {

namespace stdfs = std::filesystem;

ServiceConfig unit_config() {
  ServiceConfig config;
  config.service_name = L"Tolmira";
  // The percent sign must appear doubled in the unit, because systemd reads `%` as a specifier.
  config.display_name = L"Tolmira 100% Services";
  config.start_type = SERVICE_AUTO_START;
  // The quoted program contains a blank, `$HOME` must stay literal, and `"a \"b"` shows how
  // backslashes and quotes are split: the expected ExecStart holds the arguments `a \` and `b"`.
  config.binary_path_name = L"\"/opt/tolmira/bin/Tolmira Services\" -S $HOME \"a \\\"b\"";
  config.dependencies = {L"Microsoft DHCP Server"};
  config.systemd_unit = true;
  return config;
}

// The unit's line that makes the services members of the administrators'
// group, where this machine has that group.
std::string AdministratorsGroupLine() {
  // Looked up when the test runs, so the expected text follows the accounts this machine has.
  return ::getgrnam("tolmira-admins") != nullptr ? "SupplementaryGroups=tolmira-admins\n" : "";
}

std::string read_file(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each name is prefixed with "tolmira-"; blanks, hyphens and non-ASCII bytes become `\xNN`, where
// `é` is escaped as its two UTF-8 bytes. Letters, digits, `_`, `.` and `:` are kept.
TEST(SystemdUnitName, EscapesWhatSystemdDoesNotTakeInAName) {
  const struct {
    const wchar_t* service;
    const char* unit;
  } cases[] = {
      {L"Tolmira", "tolmira-Tolmira.service"},
      {L"MGT_TrapSvc", "tolmira-MGT_TrapSvc.service"},
      {L"Tolmira Services", "tolmira-Tolmira\\x20Services.service"},
      {L"a-b.c:d", "tolmira-a\\x2db.c:d.service"},
      {L"\u00e9", "tolmira-\\xc3\\xa9.service"},
  };
  for (const auto& c : cases) EXPECT_EQ(systemd::unit_name(c.service), c.unit);
}

class SystemdUnit : public ::testing::Test {
 protected:
  // The unit folder must be set before the manager opens, so that installs in the tests write
  // there.
  void SetUp() override {
    units_ = root_.path() / "units";
    setenv("TOLMIRA_SYSTEMD_UNIT_DIR", units_.c_str(), 1);
    ASSERT_EQ(manager_.open(), ERROR_SUCCESS);
  }
  // Cleared so that tests outside this fixture, such as SystemdAbsent, do not see the folder.
  void TearDown() override { unsetenv("TOLMIRA_SYSTEMD_UNIT_DIR"); }

  // Installs the unit of a program that is there, with arguments that need
  // quoting, and runs systemd's own check on it; returns its output.
  std::string verified_unit_output() {
    ServiceConfig config = unit_config();
    config.dependencies.clear();
    // `/proc/self/exe` names a program that exists, so the check finds the executable; the
    // arguments keep the same quoting as `unit_config`.
    config.binary_path_name = L"\"" + stdfs::read_symlink("/proc/self/exe").wstring() + L"\" -S $HOME \"a \\\"b\"";
    Service service;
    EXPECT_EQ(service.create(manager_, config), ERROR_SUCCESS);
    const stdfs::path output = root_.path() / "verify.txt";
    // The check's output goes to a file, which is shown on failure and returned so callers can
    // require it to be empty.
    const std::string command = "systemd-analyze verify '" + unit_file().string() + "' >" + output.string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(output);
    return read_file(output);
  }

  stdfs::path unit_file() const { return units_ / "tolmira-Tolmira.service"; }
  // The enablement link goes in the folder of the target named by WantedBy.
  stdfs::path wants_link() const { return units_ / "multi-user.target.wants" / "tolmira-Tolmira.service"; }

  tolmira::testing::TempRoot root_;
  stdfs::path units_;
  ServiceManager manager_;
};

TEST_F(SystemdUnit, TextRunsTheProgramWithItsArgumentsTakenLiterally) {
  std::string text;
  ASSERT_EQ(systemd::unit_text(unit_config(), text), ERROR_SUCCESS);
  // `Environment` and `ReadWritePaths` carry the temporary root; the group line, when present,
  // comes between LimitNOFILE and CapabilityBoundingSet.
  const std::string expected =
      "# Installed by the Tolmira service manager for the service \"Tolmira\"; removed with the service.\n"
      "[Unit]\n"
      "Description=Tolmira 100%% Services\n"
      "Wants=network-online.target tolmira-Microsoft\\x20DHCP\\x20Server.service\n"
      "After=network-online.target tolmira-Microsoft\\x20DHCP\\x20Server.service\n"
      "\n"
      "[Service]\n"
      "Type=simple\n"
      "Environment=\"TOLMIRA_ROOT=" + root_.path().string() + "\"\n"
      "ExecStart=\"/opt/tolmira/bin/Tolmira Services\" \"-S\" \"$$HOME\" \"a \\\\\" \"b\\\"\"\n"
      "LimitNOFILE=65536\n" +
      AdministratorsGroupLine() +
      "CapabilityBoundingSet=CAP_NET_BIND_SERVICE CAP_NET_RAW CAP_NET_BROADCAST\n"
      "NoNewPrivileges=yes\n"
      "ProtectSystem=strict\n"
      "PrivateTmp=yes\n"
      "ProtectKernelTunables=yes\n"
      "ProtectKernelModules=yes\n"
      "ProtectControlGroups=yes\n"
      "RestrictSUIDSGID=yes\n"
      "LockPersonality=yes\n"
      "ReadWritePaths=\"" + root_.path().string() + "\"\n"
      "\n"
      "[Install]\n"
      "WantedBy=multi-user.target\n";
  EXPECT_EQ(text, expected);
}

// With the administrators' group on the machine, the services join it:
// they run as root without the right to pass over file modes, and read
// through the group what an administrator wrote in the root's private
// folders. Without the group, systemd could not start a unit naming it.
TEST_F(SystemdUnit, TheServicesJoinTheAdministratorsGroupWhereThereIsOne) {
  std::string text;
  ASSERT_EQ(systemd::unit_text(unit_config(), text), ERROR_SUCCESS);
  // Inside the rerun the fake accounts hold the group, so its line must appear in its place ahead
  // of the capability set.
  if (tolmira::testing::InNssWrappedRun()) {
    EXPECT_NE(text.find("\nSupplementaryGroups=tolmira-admins\nCapabilityBoundingSet="), std::string::npos) << text;
    return;
  }
  if (AdministratorsGroupLine().empty()) {
    EXPECT_EQ(text.find("SupplementaryGroups"), std::string::npos) << text;
  }
  // Runs this test again under the NSS wrapper with an accounts file that holds the group, so the
  // case with the group is covered on every machine.
  tolmira::testing::RerunUnderNssWrapper(root_.path() / "accounts", {"tolmira-admins:x:64954:"});
}

// Uses the shell's `command -v`, so the check only passes where the program is on the PATH.
bool systemd_analyze_present() { return std::system("command -v systemd-analyze >/dev/null 2>&1") == 0; }

TEST_F(SystemdUnit, TheInstalledUnitPassesSystemdsOwnCheck) {
  if (!systemd_analyze_present()) GTEST_SKIP() << "no systemd-analyze here";
  EXPECT_EQ(verified_unit_output(), "") << "no warning either";
}

TEST_F(SystemdUnit, ARootWithBlanksQuotesAndPercentSignsPassesTheCheckToo) {
  if (!systemd_analyze_present()) GTEST_SKIP() << "no systemd-analyze here";
  // A root with a blank, a double quote and a percent sign, the characters that need quoting or
  // escaping in a unit.
  const stdfs::path odd_root = root_.path() / "a b\"c%d";
  stdfs::create_directories(odd_root);
  const tolmira::testing::RootInUse in_use(odd_root);
  // Reopened so that the manager works under the root now in use.
  ASSERT_EQ(manager_.open(), ERROR_SUCCESS);
  EXPECT_EQ(verified_unit_output(), "") << "no warning either";
  std::string text;
  ASSERT_EQ(systemd::unit_text(unit_config(), text), ERROR_SUCCESS);
  // In the unit the quote is written as `\"` and the percent sign as `%%`.
  EXPECT_NE(text.find("ReadWritePaths=\"" + root_.path().string() + "/a b\\\"c%%d\"\n"), std::string::npos) << text;
}

TEST_F(SystemdUnit, InstallWritesAndEnablesTheUnitAndRemovalDeletesIt) {
  Service service;
  ASSERT_EQ(service.create(manager_, unit_config()), ERROR_SUCCESS);
  std::string text;
  ASSERT_EQ(systemd::unit_text(unit_config(), text), ERROR_SUCCESS);
  EXPECT_EQ(read_file(unit_file()), text);
  // Only the permission bits are compared; the unit must be 0644.
  EXPECT_EQ(stdfs::status(unit_file()).permissions() & stdfs::perms::all, stdfs::perms(0644));
  ASSERT_TRUE(stdfs::is_symlink(wants_link()));
  EXPECT_EQ(stdfs::read_symlink(wants_link()), unit_file());

  ASSERT_EQ(service.remove(), ERROR_SUCCESS);
  // `symlink_status` is used so that a dangling link would still count as present.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(wants_link())));
  EXPECT_FALSE(stdfs::exists(unit_file()));
}

TEST_F(SystemdUnit, OnlyAnAutomaticServiceIsEnabledAndOnlyWhenAsked) {
  ServiceConfig config = unit_config();
  config.start_type = SERVICE_DEMAND_START;
  Service service;
  ASSERT_EQ(service.create(manager_, config), ERROR_SUCCESS);
  EXPECT_TRUE(stdfs::exists(unit_file()));
  // A demand-start service gets its unit file but no enablement link.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(wants_link())));

  config = unit_config();
  config.service_name = L"NoUnit";
  config.systemd_unit = false;
  ASSERT_EQ(service.create(manager_, config), ERROR_SUCCESS);
  EXPECT_FALSE(stdfs::exists(units_ / "tolmira-NoUnit.service"));
}

TEST_F(SystemdUnit, AUnitThatIsNotOursIsNeitherReplacedNorDeleted) {
  stdfs::create_directories(units_);
  // A unit without the installer's header line belongs to someone else.
  std::ofstream(unit_file()) << "[Unit]\nDescription=someone else's\n";
  Service service;
  // The collision with the foreign unit refuses the whole install; the open shows that no record
  // was left behind.
  EXPECT_EQ(service.create(manager_, unit_config()), ERROR_SERVICE_EXISTS);
  EXPECT_EQ(service.open(manager_, L"Tolmira", DELETE), ERROR_SERVICE_DOES_NOT_EXIST);

  ServiceConfig config = unit_config();
  config.systemd_unit = false;
  ASSERT_EQ(service.create(manager_, config), ERROR_SUCCESS);
  ASSERT_EQ(service.remove(), ERROR_SUCCESS);
  // Removing a service that asked for no unit leaves the foreign file byte for byte as it was.
  EXPECT_EQ(read_file(unit_file()), "[Unit]\nDescription=someone else's\n");
}

TEST_F(SystemdUnit, AProgramWithoutAnAbsolutePathLeavesNothingInstalled) {
  ServiceConfig config = unit_config();
  config.binary_path_name = L"TolmiraServices -S";
  Service service;
  // With a unit, a relative program is refused at install time, and neither a record nor a unit
  // file remains.
  EXPECT_EQ(service.create(manager_, config), ERROR_BAD_PATHNAME);
  EXPECT_EQ(service.open(manager_, L"Tolmira", DELETE), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_FALSE(stdfs::exists(unit_file()));
}

TEST(SystemdAbsent, InstallSucceedsWithoutAUnit) {
  // Skipped where systemd runs, because there the unit folder would be found.
  if (stdfs::exists("/run/systemd/system")) GTEST_SKIP() << "systemd runs here";
  unsetenv("TOLMIRA_SYSTEMD_UNIT_DIR");
  tolmira::testing::TempRoot root;
  // With no override and no running systemd there is no unit folder, yet an install that asks for
  // a unit still succeeds.
  EXPECT_EQ(systemd::unit_dir(), std::nullopt);
  ServiceManager manager;
  ASSERT_EQ(manager.open(), ERROR_SUCCESS);
  Service service;
  ASSERT_EQ(service.create(manager, unit_config()), ERROR_SUCCESS);
  EXPECT_EQ(service.remove(), ERROR_SUCCESS);
}

}  // namespace
}  // namespace tolmira::service
