/*
 * Runs the service dispatcher in two ways: inside a `Child` whose services write lines such as
 * "Alpha 1 -> 3" to `report_fd` while the test sends it signals, or directly in the test process
 * with services that record what they saw. In the "NAME control -> state" lines, "Alpha 1 -> 3" is
 * SERVICE_CONTROL_STOP (1) leading to SERVICE_STOP_PENDING (3). Each child test first waits for
 * the lines it needs before it sends the next signal. It then collects everything else the child
 * writes until it ends and compares the whole transcript as a sorted list.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/service/dispatcher.h"
#include "platform/service/tests/test_service.h"
#include "testing/temp_root.h"

namespace tolmira::service::test {
namespace {

// The dispatchers record their services in the platform root: a private one.
class PrivateRoot : public ::testing::Environment {
 public:
  // Registered as a global environment, so the temporary root exists before the first test and is
  // dropped after the last one.
  void SetUp() override { root_ = std::make_unique<testing::TempRoot>(); }
  void TearDown() override { root_.reset(); }

 private:
  std::unique_ptr<testing::TempRoot> root_;
};
::testing::Environment* const kPrivateRoot = ::testing::AddGlobalTestEnvironment(new PrivateRoot);

// Bit masks for dwControlsAccepted: 0x01 here, and 0x01 | 0x02 = 0x03 below.
constexpr DWORD kStopOnly = SERVICE_ACCEPT_STOP;
constexpr DWORD kStopPauseContinue = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;

// Alpha accepts stop, pause and continue; Beta only stop.
int run_alpha_and_beta(int report_fd) {
  TestService alpha("Alpha", kStopPauseContinue, report_fd);
  TestService beta("Beta", kStopOnly, report_fd);
  // One dispatcher runs both services. The "dispatcher N" line is written only after it returns,
  // so "dispatcher 0" (ERROR_SUCCESS) in a transcript shows that it ended cleanly.
  const LONG result = StartServiceCtrlDispatcher({alpha.entry(), beta.entry()});
  report_line(report_fd, "dispatcher " + std::to_string(result));
  return 0;
}

// Reads until every one of `awaited` has been seen; all lines read are
// appended to `transcript`.
void await_lines(Child& child, std::set<std::string> awaited, std::vector<std::string>& transcript) {
  while (!awaited.empty()) {
    // An empty line means the child has nothing more to send.
    const std::string line = child.next_line();
    ASSERT_FALSE(line.empty()) << "the child ended while awaiting " << *awaited.begin();
    transcript.push_back(line);
    // Erasing a line that is not awaited does nothing, so unrelated lines are only recorded.
    awaited.erase(line);
  }
}

// The two services report from their own threads, so their lines interleave in no fixed order;
// sorting makes transcripts comparable.
std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, StopsEveryServiceAndEndsTheDispatcher) {
  Child child(run_alpha_and_beta);
  std::vector<std::string> transcript;
  await_lines(child, {"Alpha running", "Beta running"}, transcript);
  child.signal(GetParam());
  const std::vector<std::string> rest = child.remaining_lines();
  transcript.insert(transcript.end(), rest.begin(), rest.end());
  EXPECT_EQ(sorted(transcript), sorted({"Alpha running", "Beta running", "Alpha 1 -> 3", "Beta 1 -> 3",
                                        "Alpha stopped", "Beta stopped", "dispatcher 0"}));
  EXPECT_EQ(child.exit_status(), 0);
}

// Both signals map to SERVICE_CONTROL_STOP, so one test body covers each.
INSTANTIATE_TEST_SUITE_P(TermAndInt, StopSignal, ::testing::Values(SIGTERM, SIGINT));

TEST(Dispatcher, PauseContinueAndInterrogateReachTheServicesThatTakeThem) {
  Child child(run_alpha_and_beta);
  std::vector<std::string> transcript;
  await_lines(child, {"Alpha running", "Beta running"}, transcript);
  // SIGUSR1 maps to pause (2); only Alpha accepts it and reaches SERVICE_PAUSED (7). Beta must
  // produce no line here.
  child.signal(SIGUSR1);
  await_lines(child, {"Alpha 2 -> 7"}, transcript);
  // SIGUSR2 maps to continue (3), which brings Alpha back to SERVICE_RUNNING (4).
  child.signal(SIGUSR2);
  await_lines(child, {"Alpha 3 -> 4"}, transcript);
  // Controls reach the handlers in order on one thread: once both answer the
  // interrogation, Beta (which takes no pause) has had every chance to get one.
  child.signal(SIGHUP);
  await_lines(child, {"Alpha 4 -> 4", "Beta 4 -> 4"}, transcript);
  child.signal(SIGTERM);
  const std::vector<std::string> rest = child.remaining_lines();
  transcript.insert(transcript.end(), rest.begin(), rest.end());
  EXPECT_EQ(sorted(transcript),
            sorted({"Alpha running", "Beta running", "Alpha 2 -> 7", "Alpha 3 -> 4", "Alpha 4 -> 4", "Beta 4 -> 4",
                    "Alpha 1 -> 3", "Beta 1 -> 3", "Alpha stopped", "Beta stopped", "dispatcher 0"}));
  EXPECT_EQ(child.exit_status(), 0);
}

TEST(Dispatcher, AStopBeforeAServiceAcceptsItIsDeliveredOnceItDoes) {
  // Late's service waits on this pipe before it reports running, so the test decides when Late
  // becomes able to accept a stop.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  Child child([&go](int report_fd) {
    // The child keeps only the read end and the parent only the write end. A closed end in each
    // process means the other side sees end of file if one of them dies.
    close(go[1]);
    TestService witness("Witness", kStopOnly, report_fd);
    TestService late("Late", kStopOnly, report_fd, go[0]);
    report_line(report_fd, "dispatcher " + std::to_string(StartServiceCtrlDispatcher({witness.entry(), late.entry()})));
    return 0;
  });
  close(go[0]);
  std::vector<std::string> transcript;
  await_lines(child, {"Witness running"}, transcript);
  child.signal(SIGTERM);
  // The witness's stop shows that the dispatcher has taken the signal while
  // Late was still starting.
  await_lines(child, {"Witness 1 -> 3"}, transcript);
  // Releases Late. The expected "Late 1 -> 3" shows that the stop taken earlier was delivered once
  // Late accepted stop.
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  const std::vector<std::string> rest = child.remaining_lines();
  transcript.insert(transcript.end(), rest.begin(), rest.end());
  EXPECT_EQ(sorted(transcript), sorted({"Witness running", "Witness 1 -> 3", "Witness stopped", "Late running",
                                        "Late 1 -> 3", "Late stopped", "dispatcher 0"}));
  EXPECT_EQ(child.exit_status(), 0);
}

// Quick returns without registering, Unstopped reports running and returns without ever stopping,
// and Thrower throws. The dispatcher must still return ERROR_SUCCESS once all three mains are
// done.
TEST(Dispatcher, ReturnsOnceEveryMainHasReturnedHoweverItEnded) {
  const std::vector<SERVICE_TABLE_ENTRY> table = {
      {L"Quick", [](const std::vector<std::wstring>&) {}, {}},
      {L"Unstopped",
       [](const std::vector<std::wstring>& arguments) {
         SERVICE_STATUS_HANDLE handle = 0;
         // The first argument is the service's own name, as the next test checks.
         RegisterServiceCtrlHandler(arguments[0], [](DWORD) {}, handle);
         SERVICE_STATUS running;
         running.dwCurrentState = SERVICE_RUNNING;
         running.dwControlsAccepted = SERVICE_ACCEPT_STOP;
         SetServiceStatus(handle, running);
       },
       {}},
      {L"Thrower", [](const std::vector<std::wstring>&) { throw std::runtime_error("deliberate test failure"); }, {}},
  };
  EXPECT_EQ(StartServiceCtrlDispatcher(table), ERROR_SUCCESS);
}

TEST(Dispatcher, AServiceGetsItsArgumentsAndStatusAndItsHandleEndsWithTheDispatcher) {
  std::vector<std::wstring> arguments;
  SERVICE_STATUS initial;
  SERVICE_STATUS queried;
  SERVICE_STATUS_HANDLE handle = 0;
  LONG bad_state = 0;
  LONG nested = 0;
  LONG unknown_name = 0;
  const auto main = [&](const std::vector<std::wstring>& given) {
    arguments = given;
    QueryServiceStatus(L"MGT_TrapSvc", initial);
    SERVICE_STATUS_HANDLE other = 0;
    unknown_name = RegisterServiceCtrlHandler(L"MGT_RPCSvc", [](DWORD) {}, other);
    // Registered under a name that differs only in case, and queried as "MGT_TRAPSVC" below: names
    // match without regard to case.
    RegisterServiceCtrlHandler(L"mgt_trapsvc", [](DWORD) {}, handle);
    SERVICE_STATUS status;
    // States run from 1 to 7, so 8 is refused with ERROR_INVALID_DATA.
    status.dwCurrentState = 8;
    bad_state = SetServiceStatus(handle, status);
    status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_RUNNING, SERVICE_ACCEPT_STOP, 5, 0, 0, 0};
    SetServiceStatus(handle, status);
    QueryServiceStatus(L"MGT_TRAPSVC", queried);
    // Called while a dispatcher is already running in this process, so it must fail with
    // ERROR_SERVICE_ALREADY_RUNNING.
    nested = StartServiceCtrlDispatcher({{L"Inner", [](const std::vector<std::wstring>&) {}, {}}});
    status.dwCurrentState = SERVICE_STOPPED;
    SetServiceStatus(handle, status);
  };
  ASSERT_EQ(StartServiceCtrlDispatcher({{L"MGT_TrapSvc", main, {L"-log", L"-skip"}}}), ERROR_SUCCESS);

  EXPECT_EQ(arguments, (std::vector<std::wstring>{L"MGT_TrapSvc", L"-log", L"-skip"}));
  // Before the service reports anything, its status is start-pending, own-process, with no
  // controls accepted.
  EXPECT_EQ(initial.dwCurrentState, SERVICE_START_PENDING);
  EXPECT_EQ(initial.dwServiceType, SERVICE_WIN32_OWN_PROCESS);
  EXPECT_EQ(initial.dwControlsAccepted, 0u);
  EXPECT_EQ(unknown_name, ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(bad_state, ERROR_INVALID_DATA);
  EXPECT_EQ(queried.dwCurrentState, SERVICE_RUNNING);
  EXPECT_EQ(queried.dwWin32ExitCode, 5u);
  EXPECT_EQ(nested, ERROR_SERVICE_ALREADY_RUNNING);

  SERVICE_STATUS after;
  // Once the dispatcher has returned, the handle and the service name are both gone.
  EXPECT_EQ(SetServiceStatus(handle, after), ERROR_INVALID_HANDLE);
  EXPECT_EQ(QueryServiceStatus(L"MGT_TrapSvc", after), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(RegisterServiceCtrlHandler(L"MGT_TrapSvc", [](DWORD) {}, handle), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST(Dispatcher, RefusesATableItCannotRun) {
  const auto main = [](const std::vector<std::wstring>&) {};
  // Each table is refused: it is empty, has an empty name, has no main, or has two names equal
  // apart from case.
  const std::vector<std::vector<SERVICE_TABLE_ENTRY>> tables = {
      {},
      {{L"", main, {}}},
      {{L"NoMain", nullptr, {}}},
      {{L"Twice", main, {}}, {L"TWICE", main, {}}},
  };
  for (const auto& table : tables) EXPECT_EQ(StartServiceCtrlDispatcher(table), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace tolmira::service::test
