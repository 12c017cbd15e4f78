// The log routines of this program's own log target. The target lives as
// long as the process, so these tests leave its report level alone (no
// level value is set): it stays at 4.
#include "services/common/service_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "services/common/tests/log_receiver.h"
#include "testing/temp_root.h"

// These come from the log_deliverable shared library, which has its own copy of the log routines
// and therefore its own target.
extern "C" void deliverable_set_up(tolmira::window::HWND window, int component_id);
extern "C" int deliverable_component_id();
extern "C" int deliverable_log_error(const char* text);

namespace {

class ServiceLogTest : public ::testing::Test {
 protected:
  ServiceLogTest() {
    SetLogHwnd(receiver.handle());
    SetLogComponentId(LOG_COMPONENT_PXE_PROXY);
  }
  // Clears the window so that the process-wide target, which outlives each test, does not keep
  // this test's receiver handle.
  ~ServiceLogTest() override { SetLogHwnd(nullptr); }

  LogReceiver receiver;
};

TEST_F(ServiceLogTest, TheTargetKeepsWhatItIsGiven) {
  EXPECT_EQ(GetLogHwnd(), receiver.handle());
  EXPECT_EQ(GetLogComponentId(), LOG_COMPONENT_PXE_PROXY);
  SetLogRegKey(L"SOFTWARE\\Tolmira");
  EXPECT_EQ(GetLogRegKey(), L"SOFTWARE\\Tolmira");
  SetLogRegValue(L"PXE Report Level");
  EXPECT_EQ(GetLogRegValue(), L"PXE Report Level");
  // Set back to empty so that no later first read of the report level touches the registry.
  SetLogRegValue(L"");
}

TEST_F(ServiceLogTest, MessagesAreFormattedAndFilteredErrorsAlwaysSent) {
  EXPECT_EQ(GetReportLevel(), 4);
  EXPECT_EQ(LogMessage(LogLevel::activity, L"Action: %s for %s", L"GetClientInfo", L"00A0C9123456"), 1);
  // Detail is above report level 4, so nothing is sent and 4 comes back. The error line is sent,
  // and LogError formats a narrow-string argument as well as wide ones.
  EXPECT_EQ(LogMessage(LogLevel::detail, L"too detailed %d", 5), 4);
  EXPECT_EQ(LogError(L"Error reading registry: %s", "base dir"), 1);
  EXPECT_EQ(receiver.lines(), (std::vector<LogLine>{{1, "Action: GetClientInfo for 00A0C9123456"},
                                                     {1, "Error reading registry: base dir"}}));
}

TEST_F(ServiceLogTest, LinesLoggedWithoutAWindowAreLost) {
  SetLogHwnd(nullptr);
  EXPECT_EQ(LogError(L"nobody listens"), 0);
  EXPECT_TRUE(receiver.lines().empty());
}

TEST_F(ServiceLogTest, LinesFromManyThreadsArriveIntact) {
  // Eight threads each send 100 lines through two routines, with 50 to 330 filler characters, all
  // under the cut limit. Order across threads is not fixed, so both lists are sorted before
  // comparing. An exact match shows that no line was lost, cut or mixed with another.
  constexpr int kThreads = 8;
  constexpr int kLines = 100;
  const auto line_text = [](int thread, int n) {
    return "thread " + std::to_string(thread) + " line " + std::to_string(n) + " " +
           std::string(static_cast<std::size_t>(50 + thread * 40), static_cast<char>('a' + thread));
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &line_text] {
      for (int n = 0; n < kLines; ++n) {
        const std::string text = line_text(t, n);
        if (n % 2 == 0) {
          LogMessage(LogLevel::always, L"%s", text);
        } else {
          LogError(L"%s", text);
        }
      }
    });
  }
  for (auto& t : threads) t.join();

  std::vector<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int n = 0; n < kLines; ++n) expected.push_back(line_text(t, n));
  }
  std::vector<std::string> received;
  for (const LogLine& line : receiver.lines()) {
    EXPECT_EQ(line.component, LOG_COMPONENT_PXE_PROXY);
    received.push_back(line.text);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received, expected);
}

TEST_F(ServiceLogTest, EachDeliverableKeepsItsOwnTarget) {
  // Setting the library's target leaves the program's id unchanged, and each line arrives under
  // the id of the target that sent it.
  deliverable_set_up(receiver.handle(), LOG_COMPONENT_IMPORTER);
  EXPECT_EQ(GetLogComponentId(), LOG_COMPONENT_PXE_PROXY);
  EXPECT_EQ(deliverable_component_id(), LOG_COMPONENT_IMPORTER);
  LogError(L"from the program");
  deliverable_log_error("from the library");
  // The library's target is cleared so that it does not keep this test's window.
  deliverable_set_up(nullptr, -1);
  EXPECT_EQ(receiver.lines(), (std::vector<LogLine>{{LOG_COMPONENT_PXE_PROXY, "from the program"},
                                                     {LOG_COMPONENT_IMPORTER, "from the library"}}));
}

TEST_F(ServiceLogTest, DebugMessagesGoToTheDebuggingOutputOnly) {
  tolmira::testing::TempRoot root;
  const auto capture = root.path() / "stderr.txt";
  // Standard error is pointed at a file for this one call and then restored, so the capture holds
  // only the debug line and its newline.
  const int saved = ::dup(STDERR_FILENO);
  const int file = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ::dup2(file, STDERR_FILENO);
  DebugMessage(L"File to import: %s", L"C:\\Tolmira\\swrep.ini");
  ::dup2(saved, STDERR_FILENO);
  ::close(file);
  ::close(saved);
  std::ifstream in(capture);
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(written, "File to import: C:\\Tolmira\\swrep.ini\n");
  EXPECT_TRUE(receiver.lines().empty());
}

}  // namespace
