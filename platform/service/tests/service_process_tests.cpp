// Starting and stopping an installed service from another process: the
// record a dispatcher keeps, the stop signal, the detached start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/paths/roots.h"
#include "platform/service/service_control.h"
#include "platform/service/service_process.h"
#include "platform/service/tests/test_service.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::service::test {
namespace {

// Installs with the default manager access and only a name and a command; all other fields keep
// their defaults. An ASSERT failure here returns from this helper only, not from the calling test.
void install(const std::wstring& name, const std::wstring& command) {
  ServiceManager manager;
  ASSERT_EQ(manager.open(), ERROR_SUCCESS);
  ServiceConfig config;
  config.service_name = name;
  config.binary_path_name = command;
  Service service;
  ASSERT_EQ(service.create(manager, config), ERROR_SUCCESS);
}

// Runs in the forked child. The dispatcher call blocks until the service stops, so the line
// carrying its result is always the last report.
int run_alpha(int report_fd) {
  TestService alpha("Alpha", SERVICE_ACCEPT_STOP, report_fd);
  const LONG result = StartServiceCtrlDispatcher({alpha.entry()});
  report_line(report_fd, "dispatcher " + std::to_string(result));
  return 0;
}

class ServiceProcess : public ::testing::Test {
 protected:
  // The program path is quoted and followed by the service name, which the test program takes as
  // its single argument.
  void SetUp() override { install(L"Alpha", L"\"" + text::widen(SERVICE_TEST_PROGRAM) + L"\" Alpha"); }

  testing::TempRoot root_;
};

TEST_F(ServiceProcess, StopEndsTheProcessThatRunsTheService) {
  Child child(run_alpha);
  ASSERT_EQ(child.next_line(), "Alpha running");
  // The lookup ignores case: the service was installed as "Alpha".
  const std::optional<pid_t> process = running_process(L"ALPHA");
  ASSERT_TRUE(process.has_value());
  // The service runs in the child's dispatcher, not in the test process.
  EXPECT_NE(*process, ::getpid());

  EXPECT_EQ(stop_service(L"alpha"), ERROR_SUCCESS);
  // Control 1 (stop) moves the service to state 3 (stop pending), as `TestService::handle`
  // reports; then the service stops and the dispatcher returns 0.
  EXPECT_EQ(child.remaining_lines(), (std::vector<std::string>{"Alpha 1 -> 3", "Alpha stopped", "dispatcher 0"}));
  EXPECT_FALSE(running_process(L"Alpha").has_value());
  // Once the process has ended, a second stop finds nothing active.
  EXPECT_EQ(stop_service(L"Alpha"), ERROR_SERVICE_NOT_ACTIVE);
}

TEST_F(ServiceProcess, StartRunsTheRecordsProgramDetached) {
  ASSERT_EQ(start_service(L"Alpha"), ERROR_SUCCESS);
  const std::optional<pid_t> process = running_process(L"Alpha");
  ASSERT_TRUE(process.has_value());
  EXPECT_NE(::getppid(), *process);
  // A second start while the first process runs is refused.
  EXPECT_EQ(start_service(L"Alpha"), ERROR_SERVICE_ALREADY_RUNNING);
  EXPECT_EQ(stop_service(L"Alpha"), ERROR_SUCCESS);
  EXPECT_FALSE(running_process(L"Alpha").has_value());
}

// A machine without a system log keeps what a started service writes.
TEST_F(ServiceProcess, AStartedServicesOutputIsKeptInTheRoot) {
  // The log file is named after the service in lower case.
  const std::filesystem::path log = fs::root() / "log" / "alpha.log";
  // Two starts show that the log is appended to, not rewritten: each start adds one "starting"
  // line from the program's stderr.
  for (int start = 1; start <= 2; ++start) {
    ASSERT_EQ(start_service(L"Alpha"), ERROR_SUCCESS);
    EXPECT_EQ(stop_service(L"Alpha"), ERROR_SUCCESS);
  }
  std::ifstream file(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"service Alpha starting", "service Alpha starting"})) << log;
}

TEST_F(ServiceProcess, ARecordOfAProcessThatIsGoneDoesNotRun) {
  std::filesystem::create_directories(fs::run_dir() / "services");
  // A hand-written record naming this test process, which runs no service, does not make the
  // service count as running.
  std::ofstream(fs::run_dir() / "services" / "alpha") << ::getpid() << " 1\n";
  EXPECT_FALSE(running_process(L"Alpha").has_value());
  EXPECT_EQ(stop_service(L"Alpha"), ERROR_SERVICE_NOT_ACTIVE);
}

TEST_F(ServiceProcess, ServicesThatAreNotInstalledOrCannotRunAreRefused) {
  EXPECT_EQ(stop_service(L"Missing"), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(start_service(L"Missing"), ERROR_SERVICE_DOES_NOT_EXIST);
  // The plain install accepts a relative program; only the start refuses it.
  install(L"Broken", L"relative/program");
  EXPECT_EQ(start_service(L"Broken"), ERROR_BAD_PATHNAME);
}

}  // namespace
}  // namespace tolmira::service::test
