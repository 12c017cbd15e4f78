/*
 * Runs the built netsvc program against a service and checks its exit status, its output and
 * whether the service process runs. It also calls run and IsThisMachine directly for the
 * command-line cases. Each Netsvc test first installs a "Tolmira" service whose program is
 * SERVICE_TEST_PROGRAM; the fixture's root_ member is constructed before SetUp runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/service/service_control.h"
#include "platform/service/service_process.h"
#include "platform/text/text.h"
#include "testing/process/command_run.h"
#include "testing/temp_root.h"
#include "tools/netsvc/netsvc_command.h"

namespace {

using ::testing::HasSubstr;
using tolmira::testing::CommandOutcome;
namespace svc = tolmira::service;

CommandOutcome run_netsvc(const std::vector<std::string>& args) {
  return tolmira::testing::run_command(NETSVC_FILE, args);
}

std::string ThisHost() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

class Netsvc : public ::testing::Test {
 protected:
  void SetUp() override {
    svc::ServiceManager manager;
    ASSERT_EQ(manager.open(), ERROR_SUCCESS);
    svc::ServiceConfig config;
    config.service_name = L"Tolmira";
    // The program path is quoted, and "Tolmira" follows it as the program's argument.
    config.binary_path_name = L"\"" + tolmira::text::widen(SERVICE_TEST_PROGRAM) + L"\" Tolmira";
    svc::Service service;
    ASSERT_EQ(service.create(manager, config), ERROR_SUCCESS);
  }

  tolmira::testing::TempRoot root_;
};

TEST_F(Netsvc, StartsAndStopsTheServiceOfThisMachine) {
  const std::string machine = "\\\\" + ThisHost();
  const CommandOutcome started = run_netsvc({"Tolmira", machine, "/start"});
  EXPECT_EQ(started.status, 0) << started.output;
  EXPECT_THAT(started.output, HasSubstr("The Tolmira service was started successfully."));
  EXPECT_TRUE(svc::running_process(L"Tolmira").has_value());

  // Stops by "localhost" with an upper-case action, which covers both the alias and the case
  // folding of /STOP.
  const CommandOutcome stopped = run_netsvc({"Tolmira", "\\\\localhost", "/STOP"});
  EXPECT_EQ(stopped.status, 0) << stopped.output;
  EXPECT_THAT(stopped.output, HasSubstr("The Tolmira service was stopped successfully."));
  EXPECT_FALSE(svc::running_process(L"Tolmira").has_value());

  // A second stop fails with status 1, since the service is no longer running.
  const CommandOutcome again = run_netsvc({"Tolmira", machine, "/stop"});
  EXPECT_EQ(again.status, 1);
  EXPECT_THAT(again.output, HasSubstr("could not be stopped: the service is not running"));
}

TEST_F(Netsvc, RefusesAnotherMachineWithoutTouchingTheService) {
  // "dbhost.example" is neither a loopback form nor this host, so netsvc must refuse before the
  // service is started.
  const CommandOutcome refused = run_netsvc({"Tolmira", "\\\\dbhost.example", "/start"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.output, HasSubstr("dbhost.example is another machine; netsvc controls only the services of this machine"));
  EXPECT_FALSE(svc::running_process(L"Tolmira").has_value());
}

TEST_F(Netsvc, RefusesAServiceThatIsNotInstalled) {
  // "Tolmira2" is never installed, so the start result maps to "not installed".
  const CommandOutcome refused = run_netsvc({"Tolmira2", "\\\\localhost", "/start"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.output, HasSubstr("the Tolmira2 service could not be started: the service is not installed"));
}

TEST(NetsvcCommandLine, WrongCommandLinesGiveTheUsage) {
  // Each line breaks one rule of run: no arguments, too few arguments, a missing backslash prefix,
  // an empty machine name, an unknown action, and one argument too many.
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"Tolmira", "\\\\localhost"},
      {"Tolmira", "localhost", "/stop"},
      {"Tolmira", "\\\\", "/stop"},
      {"Tolmira", "\\\\localhost", "/restart"},
      {"Tolmira", "\\\\localhost", "/stop", "extra"},
  };
  for (const std::vector<std::string>& line : lines) {
    std::string output;
    std::string error;
    EXPECT_EQ(tolmira::netsvc::run(line, output, error), tolmira::netsvc::kUsage) << ::testing::PrintToString(line);
    EXPECT_THAT(error, HasSubstr("usage: netsvc SERVICE"));
  }
}

TEST(NetsvcCommandLine, ThisMachineByItsNamesAndLoopbackAddresses) {
  const std::string host = ThisHost();
  std::string upper = host;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& name : {host, upper, std::string("localhost"), std::string("LOCALHOST"),
                                  std::string("127.0.0.1"), std::string("::1"), std::string(".")}) {
    EXPECT_TRUE(tolmira::netsvc::IsThisMachine(name)) << name;
  }
  // host + "x" checks that a name merely beginning with the host name is not accepted.
  for (const std::string& name : {std::string("dbhost"), std::string("10.0.0.7"), host + "x"}) {
    EXPECT_FALSE(tolmira::netsvc::IsThisMachine(name)) << name;
  }
}

}  // namespace
