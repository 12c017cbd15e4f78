#pragma once
// com_service end to end: the service on a thread of its own with the host
// window as its log, a private root whose base folder C:\Tolmira holds the
// db.ini of the test database, and the MASTER repository \\localhost\rep.
#include <filesystem>
#include <memory>

#include "testing/agent/agent_process.h"
#include "testing/comms/comms_test_support.h"

class ComServiceTest : public CommsDbTest {
 protected:
  void SetUp() override;

  void Command(const wchar_t* mac, const wchar_t* action, const wchar_t* arg1 = L"", const wchar_t* arg2 = L"");
  // A version-3 agent of 0010A412ABCD, its disk the folder "disk" of the
  // root, at the port the service reaches agents at.
  std::unique_ptr<AgentProcess> StartAgent();
  // That agent's client row at 127.0.0.1, and the folder C:\Tolmira\jobs
  // for the scripts a test queues.
  std::filesystem::path AddAgentClientAndJobs();

  long commandDb = 0;
};
