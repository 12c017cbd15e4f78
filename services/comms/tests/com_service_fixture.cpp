/*
 * Sets up every com_service test: it writes the service's start configuration from the test
 * database's connection record, creates the folder of the master share, seeds the master
 * repository and parameters, and shortens polling. Command then queues real-time rows on
 * commandDb, a handle opened in SetUp. StartAgent starts a loopback agent and points the service's
 * agent port at it. AddAgentClientAndJobs stores that agent's client row and creates the jobs
 * folder under the service's base folder.
 */
#include "services/comms/tests/com_service_fixture.h"

#include <string>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/comms/Tremick.h"
#include "services/ipclient/brantock_globals.h"

namespace fs = std::filesystem;

void ComServiceTest::SetUp() {
  CommsDbTest::SetUp();
  if (HasFatalFailure()) return;
  const tag_DBINFO record = ConnectionRecord();
  PrepareServiceStart(root, engine(), record.server, record.user, record.password);
  fs::create_directories(root.path() / "shares" / "rep");
  InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"DOM\\admin", L"secret");
  // Short polling intervals keep each test from waiting long for the service to pick up a command.
  Execute(L"UPDATE PARAMTR SET POLLINTR = 50, POLLINTP = 100");
  // Opened before the service starts: the PostgreSQL driver's connect is
  // not safe to run on two threads at once.
  commandDb = OpenHandle();
}

void ComServiceTest::Command(const wchar_t* mac, const wchar_t* action, const wchar_t* arg1, const wchar_t* arg2) {
  tag_RTPENDINFO command;
  // copy_bounded fits each string into the fixed-size fields of the row.
  tolmira::text::copy_bounded(command.CLMACADD, mac);
  tolmira::text::copy_bounded(command.ACTION, action);
  tolmira::text::copy_bounded(command.ARG1, arg1);
  tolmira::text::copy_bounded(command.ARG2, arg2);
  ASSERT_NE(DB_SetCommand(commandDb, &command), 0);
}

std::unique_ptr<AgentProcess> ComServiceTest::StartAgent() {
  const fs::path disk = root.path() / "disk";
  fs::create_directories(disk);
  auto agent = std::make_unique<AgentProcess>(std::vector<std::string>{
      "--mac", "0010A412ABCD", "--vendor", "17", "--os", "XP", "--version", "3", "--root", disk.string()});
  // The service reaches agents at this port, so it finds this process.
  SetAgentPort(agent->Port());
  return agent;
}

fs::path ComServiceTest::AddAgentClientAndJobs() {
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"0010A412ABCD"}, {L"IPADDR", L"127.0.0.1"}, {L"MGMTTYPE", L"Agent"}});
  const fs::path jobs = ServiceBaseFolder(root) / "jobs";
  fs::create_directories(jobs);
  return jobs;
}
