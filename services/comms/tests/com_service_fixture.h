#pragma once
// com_service end to end: the service on a thread of its own with the host
// window as its log, a private root whose base folder C:\Tolmira holds the
// db.ini of the test database, and the MASTER repository \\localhost\rep.
#include <filesystem>
#include <future>
#include <string>

#include "services/comms/tests/comms_test_support.h"
#include "testing/netns/network_namespace.h"

// The folder C:\Tolmira of the private root, the service's base directory.
std::filesystem::path BaseFolder(const tolmira::testing::TempRoot& root);
void WriteDbIni(const tolmira::testing::TempRoot& root, const std::string& lines);

// com_service on a thread of its own; inside a network namespace when one is
// given (the threads it starts are then there too).
class RunningService {
 public:
  explicit RunningService(tolmira::window::HWND host, const tolmira::net::testing::NetworkNamespace* inside = nullptr);
  ~RunningService();
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;
  // SignalExit, then the exit code of com_service.
  unsigned Stop();

 private:
  std::future<unsigned> m_exit;
};

class ComServiceTest : public CommsDbTest {
 protected:
  void SetUp() override;

  void Command(const wchar_t* mac, const wchar_t* action);

  long commandDb = 0;
};
