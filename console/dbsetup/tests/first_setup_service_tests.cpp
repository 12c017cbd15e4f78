// The first set-up of a fresh database with the service host running, on
// both engines: the wizard stores the MASTER repository, the first
// administrators and the subnets, writes swrep.ini and restarts the service
// host through netsvc; the host imports the file, and the new node opens.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/service_config_names.h"
#include "console/dbsetup/tests/db_wizard_fixture.h"
#include "platform/service/service_process.h"
#include "testing/process/command_run.h"
#include "testing/process/eventually.h"

namespace dbsetup_testing {
namespace {

namespace svc = tolmira::service;
using quillane::IDD_DBWIZ_FINISH;
using quillane::IDD_DBWIZ_SUBNETS;
using quillane::IDD_DBWIZ_USERS;

// The service host, installed in the test's root and running while the
// object lives.
class RunningServiceHost {
 public:
  explicit RunningServiceHost(const std::filesystem::path& root) : root_(root) {
    setenv("TOLMIRA_SYSTEMD_UNIT_DIR", (root / "systemd").c_str(), 1);
    const tolmira::testing::CommandOutcome installed = tolmira::testing::run_command(TOLMIRA_SERVICES_FILE, {"-s"});
    EXPECT_EQ(installed.status, 0) << installed.output;
    started_ = svc::start_service(L"Tolmira") == ERROR_SUCCESS;
  }
  ~RunningServiceHost() {
    if (svc::running_process(L"Tolmira")) svc::stop_service(L"Tolmira");
    unsetenv("TOLMIRA_SYSTEMD_UNIT_DIR");
  }
  RunningServiceHost(const RunningServiceHost&) = delete;
  RunningServiceHost& operator=(const RunningServiceHost&) = delete;

  bool started() const { return started_; }
  // What the host wrote while it ran (every start's lines).
  std::string log() const {
    std::ifstream file(root_ / "log" / "tolmira.log");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
  bool started_ = false;
};

class FirstSetUpWithService : public DbWizardTest {
 protected:
  void SetUp() override {
    DbWizardTest::SetUp();
    if (HasFatalFailure()) return;
    // What an installation puts in place: netsvc in the base directory, the
    // database the services use, client communications switched on and the
    // boot services off.
    std::filesystem::create_symlink(NETSVC_FILE, base_ / "netsvc");
    std::ofstream(base_ / "db.ini") << "[Database]\ntype="
                                    << (engine() == odbc::Engine::sqlite ? "SQLITE" : "POSTGRESQL")
                                    << "\npath=" << tolmira::text::narrow(ServerText()) << "\n";
    const std::wstring product = config_names::kServiceRootKey;
    const auto set = [&](const wchar_t* subkey, const wchar_t* value) {
      tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE, product + L"\\" + subkey, L"enabled",
                                      value);
    };
    set(config_names::kClientCommsSubkey, L"TRUE");
    set(config_names::kProxySubkey, L"FALSE");
    set(config_names::kTftpSubkey, L"FALSE");
    tolmira::registry::write_dword(tolmira::registry::HKEY_LOCAL_MACHINE, product, config_names::kUseMgtValue, 0);
  }
};

TEST_P(FirstSetUpWithService, TheRestartedServiceImportsTheRepositoryAccountAndTheNewNodeOpens) {
  if (!RunAsDomainAdministrator()) return;
  const RunningServiceHost host(root_.path());
  ASSERT_TRUE(host.started());
  const pid_t firstHost = *svc::running_process(L"Tolmira");
  const std::wstring consoleUser = scope_->ConsoleUserName();
  const std::wstring repository = L"\\\\" + ThisMachine() + L"\\MASTER\\";

  RunWizard([&](WizardDriver& wizard) {
    ToRepositoryPage(wizard);
    wizard.Type("path", repository);
    wizard.Type("password", L"s3cret");
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_USERS);
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_SUBNETS);
    wizard.Type("ipAddress", L"192.168.7.10");
    wizard.Type("subnetMask", L"255.255.255.0");
    wizard.Press("addSubnet");
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_FINISH);
    wizard.Finish();
  });
  ASSERT_EQ(Boxes(), std::vector<std::wstring>{kRestartBox});
  const std::optional<pid_t> restartedHost = svc::running_process(L"Tolmira");
  ASSERT_TRUE(restartedHost.has_value()) << "the service host runs again";
  EXPECT_NE(*restartedHost, firstHost);

  EXPECT_TRUE(tolmira::testing::Eventually(
      [&] {
        return !std::filesystem::exists(base_ / "swrep.ini") &&
               Single(L"SELECT COALESCE(SWREPUSR, '') FROM SWREPS WHERE SWREPNAME = 'MASTER'") == consoleUser;
      },
      std::chrono::seconds(40), std::chrono::milliseconds(200)))
      << "the service imported swrep.ini\n"
      << host.log();
  EXPECT_EQ(MasterPath(), repository);
  EXPECT_EQ(Users(), std::vector<std::wstring>{consoleUser});
  EXPECT_EQ(Single(L"SELECT SUBNET FROM SUBNET"), L"192.168.7.255");
  EXPECT_EQ(Single(L"SELECT RUNONCE FROM PARAMTR"), L"0");

  ASSERT_EQ(scope_->Root().Children().size(), 1u);
  CNode* node = scope_->Root().Children().front().get();
  boxes_.clear();
  driver_->expand(node->m_hScopeItem);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
  EXPECT_NE(node->m_pDatabaseHandle, nullptr);
  EXPECT_EQ(node->Children().size(), 5u) << "the manager folders";
  EXPECT_EQ(scope_->MasterRepositoryPassword(), L"s3cret");
}

TOLMIRA_DB_TEST_SUITE(FirstSetUpWithService);

}  // namespace
}  // namespace dbsetup_testing
