// The administrator's main road end to end, on both engines: the wizard
// schedules a package for the three clients of a group, then the real
// client-communications service runs it on three real terminal agents on
// loopback (127.0.0.1 to 127.0.0.3, one port), and the rows end as the
// services book them: the pending updates gone, the package in each
// client's history.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "common/password_scrambler.h"
#include "console/distribution/tests/distribution_fixture.h"
#include "testing/comms/comms_test_support.h"
#include "services/ipclient/brantock_globals.h"
#include "services/comms/ComServiceState.h"
#include "testing/agent/agent_process.h"
#include "testing/process/eventually.h"

namespace distribution_testing {
namespace {

namespace fs = std::filesystem;

class ServiceRoad : public DistributionWizardTest {
 protected:
  void SetUp() override {
    DistributionWizardTest::SetUp();
    if (HasFatalFailure()) return;
    SetServiceDword(L"PVCC Report Level", 11);
    SetServiceString(L"BaseDir", L"C:\\Tolmira");
    const DBCONNECTINFO record = scope_testing::ConnectionRecord(database());
    const fs::path base = root_.path() / "drives" / "c" / "Tolmira";
    fs::create_directories(base);
    std::ofstream(base / "db.ini") << "[Database]\ntype="
                                   << (engine() == tolmira::odbc::Engine::sqlite ? "SQLITE" : "POSTGRESQL")
                                   << "\npath=" << tolmira::text::narrow(record.szServer) << "\n";
    if (record.szUser[0] != L'\0') SetServiceString(L"Database User", record.szUser);
    SetServiceString(L"Database Password", ScramblePassword(record.szPassword));
    UseFreeServicePorts();
    db().execute(L"UPDATE PARAMTR SET POLLINTR = 50, POLLINTP = 100, UPDTHRD = 3");
    StartTerminals();
  }

  // Alpha, Bravo and Charlie each run an agent on 127.0.0.N of one port,
  // with the file the package deletes on its disk.
  void StartTerminals() {
    std::string port = "0";
    for (int index = 0; index < 3; ++index) {
      const ClientRow& client = kClients[static_cast<std::size_t>(index)];
      const std::string address = "127.0.0." + std::to_string(index + 1);
      const fs::path disk = root_.path() / ("disk" + std::to_string(index + 1));
      fs::create_directories(disk);
      std::ofstream(disk / "writer.txt") << "x";
      disks_.push_back(disk);
      agents_.push_back(std::make_unique<AgentProcess>(std::vector<std::string>{
          "--port", port, "--address", address, "--allow-server", "127.0.0.1", "--allow-server", address, "--mac",
          tolmira::text::narrow(client.mac), "--vendor", "17", "--os", "XP", "--version", "3", "--root",
          disk.string()}));
      port = std::to_string(agents_.back()->Port());
      db().execute(L"UPDATE CLIENTS SET IPADDR = ?, MGMTTYPE = 'Agent' WHERE CLMACADD = ?",
                   {tolmira::text::widen(address), std::wstring(client.mac)});
    }
    SetAgentPort(agents_.front()->Port());
  }

  HostWindow window_;
  std::vector<fs::path> disks_;
  std::vector<std::unique_ptr<AgentProcess>> agents_;
};

TEST_P(ServiceRoad, TheServiceRunsThePackageOnEveryTerminalOfTheGroup) {
  SetUpServiceLog(window_.handle());
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZFINISH);
  });
  ASSERT_EQ(Pending(), NorthRows(L"DEMAND"));

  RunningService service(window_.handle());
  const bool booked = tolmira::testing::Eventually(
      [&] { return Pending().empty(); }, std::chrono::minutes(1), std::chrono::milliseconds(200));
  EXPECT_EQ(service.Stop(), 0u);
  if (!booked) {
    for (const std::string& line : window_.Lines()) ADD_FAILURE() << line;
  }
  ASSERT_TRUE(booked) << "still pending: " << Pending().size();
  for (const fs::path& disk : disks_) EXPECT_FALSE(fs::exists(disk / "writer.txt")) << disk;
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT CLMACADD FROM CLSWPKGS WHERE SWPKGNAM = 'Writer' ORDER BY CLMACADD"),
            (std::vector<std::wstring>{L"0A0000000001", L"0A0000000002", L"0A0000000003"}));
}

TOLMIRA_DB_TEST_SUITE(ServiceRoad);

}  // namespace
}  // namespace distribution_testing
