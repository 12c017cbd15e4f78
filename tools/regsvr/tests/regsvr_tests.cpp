/*
 * Runs the built regsvr program on the counter server library and checks the registry effects
 * through class lookup and ProgID resolution. Registering must make both resolve to the counter
 * class, and unregistering must remove both. The remaining tests cover command-line errors, a
 * library that cannot be loaded, a library missing an entry point, and a registration call that
 * fails because the hive file is damaged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/activation/class_lookup.h"
#include "platform/com/servers/class_registration.h"
#include "testing/com/counter_server.h"
#include "platform/registry/registry.h"
#include "testing/process/command_run.h"
#include "testing/temp_root.h"

namespace {

using ::testing::HasSubstr;

using tolmira::testing::CommandOutcome;

CommandOutcome run_regsvr(const std::vector<std::string>& args) { return tolmira::testing::run_command(REGSVR_FILE, args); }

class Regsvr : public ::testing::Test {
 protected:
  tolmira::testing::TempRoot root_;
};

TEST_F(Regsvr, RegistersAndUnregistersALibrary) {
  const CommandOutcome registered = run_regsvr({COUNTER_SERVER_FILE});
  EXPECT_EQ(registered.status, 0) << registered.output;
  EXPECT_THAT(registered.output, HasSubstr("DllRegisterServer in " COUNTER_SERVER_FILE " succeeded."));

  std::filesystem::path file;
  ASSERT_EQ(tolmira::com::registered_server_file(CLSID_Counter, file), S_OK);
  // Compares by file identity, not by path text, so any spelling of the same file passes.
  EXPECT_TRUE(std::filesystem::equivalent(file, COUNTER_SERVER_FILE));
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(L"Tolmira.Counter.1", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Counter);

  // Unregistering is run twice, and the second call on an already unregistered library must still
  // succeed.
  for (int round = 0; round < 2; ++round) {
    const CommandOutcome unregistered = run_regsvr({"-u", COUNTER_SERVER_FILE});
    EXPECT_EQ(unregistered.status, 0) << unregistered.output;
    EXPECT_THAT(unregistered.output, HasSubstr("DllUnregisterServer in " COUNTER_SERVER_FILE " succeeded."));
  }
  // After unregistering, both the class lookup and the ProgID lookup must report that nothing is
  // registered.
  EXPECT_EQ(tolmira::com::registered_server_file(CLSID_Counter, file), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CLSIDFromProgID(L"Tolmira.Counter.1", &clsid), CO_E_CLASSSTRING);
}

TEST_F(Regsvr, FailsWithAReasonAndANonZeroStatus) {
  const std::string missing = (root_.path() / "missing.so").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string text;
  };
  // "-x" is not "-u", which leaves two arguments and the usage text. The missing file is a path
  // inside the temporary root that was never created.
  const Case cases[] = {
      {{}, 2, "usage: regsvr [-u] LIBRARY"},
      {{"-x", COUNTER_SERVER_FILE}, 2, "usage:"},
      {{COUNTER_SERVER_FILE, COUNTER_SERVER_FILE}, 2, "usage:"},
      {{missing}, 1, "regsvr: cannot load " + missing},
      {{NO_ENTRY_LIBRARY_FILE}, 1, "has no entry point DllRegisterServer"},
      {{"-u", NO_ENTRY_LIBRARY_FILE}, 1, "has no entry point DllUnregisterServer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandOutcome outcome = run_regsvr(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_THAT(outcome.output, HasSubstr(c.text));
  }
}

TEST_F(Regsvr, ReportsARegistrationThatFailed) {
  // A damaged hive is never overwritten, so every registry write fails.
  std::filesystem::create_directories(root_.path() / "registry");
  std::ofstream(root_.path() / "registry" / "machine.hive") << "damaged\n";
  const CommandOutcome outcome = run_regsvr({COUNTER_SERVER_FILE});
  EXPECT_EQ(outcome.status, 1);
  // The library's own failing HRESULT is printed as eight hex digits with status 1.
  EXPECT_THAT(outcome.output, HasSubstr("DllRegisterServer in " COUNTER_SERVER_FILE " failed: 0x80040201"));
}

}  // namespace
