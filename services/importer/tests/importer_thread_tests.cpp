// The importer's exports: starting the thread, its log lines, and stopping
// it through the shutdown event.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/registry/registry.h"
#include "platform/sync/event.h"
#include "services/importer/Quarnelle.h"
#include "services/importer/tests/importer_log.h"
#include "testing/temp_root.h"

// Drives the exported start, stop and alive calls of the importer thread. Without a started
// importer, StopQuarnelle returns FALSE. With a configuration that names no known engine, a
// started thread logs, each with component id 4, the report level read from the registry, its
// start line, the default polling interval, and an empty import directory and base repository
// path. The shutdown event can then be opened by name. A stop ends the thread, and a second stop
// still returns non-zero because the event exists. A start after a stop resets the event, so the
// new thread stays alive until it is stopped.
TEST(ImporterThreadTest, StopWithoutAStartedImporterReturnsZero) {
  EXPECT_EQ(StopQuarnelle(), FALSE);
  EXPECT_FALSE(IsQuarnelleAlive());
}

TEST(ImporterThreadTest, StartLogsToTheHostWindowAndStopEndsTheThread) {
  tolmira::testing::TempRoot root;
  const std::filesystem::path config = root.path() / "import.ini";
  std::ofstream(config) << "[setup]\nType=nosuchengine\n";
  tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Quarnelle",
                                  L"Import Configuration", config.wstring());
  tolmira::registry::write_dword(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Quarnelle",
                                 L"Minimum Report Level", 7);
  CollectedLog log;

  ASSERT_EQ(StartQuarnelle(log.Handle()), 0U);
  ASSERT_TRUE(log.WaitFor("base repository path: "));
  EXPECT_TRUE(IsQuarnelleAlive());
  EXPECT_NE(tolmira::sync::OpenEvent(kQuarnelleShutdownEventName), nullptr);

  EXPECT_NE(StopQuarnelle(), FALSE);
  EXPECT_FALSE(IsQuarnelleAlive());
  EXPECT_NE(StopQuarnelle(), FALSE) << "a thread that has ended is stopped at once";

  std::vector<std::pair<WPARAM, std::string>> lines = log.Lines();
  ASSERT_GE(lines.size(), 5U);
  EXPECT_EQ(lines[0], (std::pair<WPARAM, std::string>{4, "Report level read as: 7"}));
  EXPECT_EQ(lines[1], (std::pair<WPARAM, std::string>{4, "starting Quarnelle..."}));
  EXPECT_EQ(lines[2].second, "default polling interval 10 seconds");
  EXPECT_EQ(lines[3].second, "import directory: ");
}

TEST(ImporterThreadTest, RestartAfterStopRunsAFreshThread) {
  tolmira::testing::TempRoot root;
  CollectedLog log;
  ASSERT_EQ(StartQuarnelle(log.Handle()), 0U);
  EXPECT_NE(StopQuarnelle(), FALSE);
  ASSERT_EQ(StartQuarnelle(log.Handle()), 0U);
  EXPECT_TRUE(IsQuarnelleAlive()) << "the shutdown event was reset by the new start";
  EXPECT_NE(StopQuarnelle(), FALSE);
  EXPECT_FALSE(IsQuarnelleAlive());
}
