// The program Hovlet in both of its modes, and its two services under the
// service dispatcher in the test's own process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/service/HovletServices.h"
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "mgmt/service/trap/TrapListener.h"
#include "testing/mgmt/hovlet_fixture.h"
#include "testing/mgmt/HovletProcess.h"
#include "testing/process/eventually.h"
#include "platform/service/dispatcher.h"
#include "testing/snmp/snmpd_peer.h"

namespace {

namespace svc = tolmira::service;
using hovlet_testing::Mac;

constexpr const char* kUnit = "127.0.0.2";
constexpr const char* kUnitMac = "00A0C9000002";

class HovletProgramTest : public hovlet_testing::HovletTest {
 protected:
  HovletProgramTest() {
    StartTermsim({{kUnit, kUnitMac, "KLX4100", {}}});
    trapPort_ = tolmira::snmp::test::free_udp_port();
    setenv("TOLMIRA_SNMP_TRAP_PORT", std::to_string(trapPort_).c_str(), 1);
  }

  // Starts the program with the arguments and reads its output until each
  // of the lines has come.
  void StartProgram(const std::vector<std::string>& arguments, std::set<std::string> awaited) {
    program_ = std::make_unique<hovlet_testing::HovletProcess>(arguments);
    ASSERT_TRUE(program_->AwaitLines(std::move(awaited)));
  }

  // Ends the program with SIGTERM: its exit code, -1 when it did not exit.
  int StopProgram() { return program_->Stop(); }

  // Stores the parameters in the running service through the library.
  int StoreThroughLibrary() {
    char subnet[] = "127.255.255.255";
    char* subnets[] = {subnet, nullptr};
    ErrorStruct err{};
    return MGTInit_RPC(&init_, subnets, nullptr, &err);
  }

  // Sends cold starts of the unit until the service hands one out: the
  // listener may still be registering when the first is sent, and a query
  // of the unit that goes unanswered on a loaded machine (2 s, no retry) is
  // asked again only after 1, 2, 4 and 8 s, which the deadline covers.
  bool TrapReachesTheService() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!hovlet_testing::RunTool({"/usr/bin/snmptrap", "-M", "/dev/null", "-m", "", "-v", "1", "-c", "public",
                                    std::string("--clientaddr=") + kUnit, "127.0.0.1:" + std::to_string(trapPort_),
                                    ".1.3.6.1.4.1.32473.1.1.1", kUnit, "0", "0", "0"})) {
        return false;
      }
      for (int look = 0; look < 10; ++look) {
        TrapEntry entry;
        TrapSearch search;
        ErrorStruct err{};
        if (GetTrap_RPC(Mac(kUnitMac), &entry, &search, 1, &err) == 1) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return false;
  }

  std::uint16_t trapPort_ = 0;
  std::unique_ptr<hovlet_testing::HovletProcess> program_;
};

TEST_F(HovletProgramTest, DebugModeServesAndListensWithoutTheDispatcherUntilTerminated) {
  StartProgram({"-skip", "-DEBUG"}, {"MGT_RPCSvc: KDV Service Succeded"});
  ASSERT_EQ(StoreThroughLibrary(), 1);
  EXPECT_TRUE(TrapReachesTheService());
  std::uint32_t address = 0;
  std::int32_t time = 0;
  ErrorStruct err{};
  EXPECT_EQ(MACtoIP_RPC(Mac(kUnitMac), &address, &time, &err), 1);
  EXPECT_EQ(StopProgram(), 0);
}

TEST_F(HovletProgramTest, ServiceModeRunsBothServicesAndLogForOneSwitchesFileLoggingOnForBoth) {
  WriteLogSettings({"MGTdebuglog=debug.log"});
  StartProgram({"-log", "-skip"}, {"MGT_TrapSvc: KDV Service Succeded", "MGT_RPCSvc: KDV Service Succeded"});
  ASSERT_EQ(StoreThroughLibrary(), 1);
  EXPECT_TRUE(TrapReachesTheService());
  EXPECT_EQ(StopProgram(), 0);
  // The RPC service's settings log went to the file.
  EXPECT_NE(cobbrel_testing::ReadFile(TempFolder() / "debug.log").find("MGTInit***********"), std::string::npos);

  // A new start of the program knows no parameters.
  StartProgram({}, {"MGT_TrapSvc: KDV Service Succeded", "MGT_RPCSvc: KDV Service Succeded"});
  InitCopy fetched;
  ErrorStruct err{};
  EXPECT_EQ(GetInit_RPC(fetched, &err), 0);
  EXPECT_EQ(err.code, 3000);
  EXPECT_EQ(StopProgram(), 0);
}

// The services under the dispatcher of this process, driven through their
// control handlers.
class HovletServicesTest : public HovletProgramTest {
 protected:
  void StartServices() {
    dispatcher_ = std::async(std::launch::async, [] {
      return svc::StartServiceCtrlDispatcher({{kTrapServiceName, TrapSvcMain, {}}, {kRpcServiceName, RpcSvcMain, {}}});
    });
    AwaitState(kTrapServiceName, svc::SERVICE_RUNNING);
    AwaitState(kRpcServiceName, svc::SERVICE_RUNNING);
    AwaitRpcListening();
  }

  // The RPC service reports itself running before its server listens (as a
  // service does before it serves): a call made at once may find no server.
  // The parameters' fetch changes nothing, so it is asked until one answers.
  static void AwaitRpcListening() {
    const auto answers = [] {
      InitCopy fetched;
      ErrorStruct err{};
      GetInit_RPC(fetched, &err);
      return err.code != static_cast<int>(RPC_S_SERVER_UNAVAILABLE);
    };
    tolmira::testing::Eventually(answers, std::chrono::seconds(30));
    ASSERT_TRUE(answers());
  }

  // Stops both services as SIGTERM does: the dispatcher's result.
  LONG StopServices() {
    kill(getpid(), SIGTERM);
    return dispatcher_.get();
  }

  static DWORD State(const wchar_t* service) {
    svc::SERVICE_STATUS status;
    return svc::QueryServiceStatus(service, status) == ERROR_SUCCESS ? status.dwCurrentState : 0;
  }

  // The dispatcher offers no notice of a status change: its record is read
  // until it shows the state.
  static void AwaitState(const wchar_t* service, DWORD state) {
    tolmira::testing::Eventually([&] { return State(service) == state; }, std::chrono::seconds(30));
    ASSERT_EQ(State(service), state);
  }

  std::future<LONG> dispatcher_;
};

TEST_F(HovletServicesTest, ControlsReachTheTrapServiceAndTheRpcServiceOnlyStops) {
  StartServices();
  TrapSvcCtrlHandler(svc::SERVICE_CONTROL_INTERROGATE);
  EXPECT_EQ(State(kTrapServiceName), svc::SERVICE_RUNNING);
  TrapSvcCtrlHandler(svc::SERVICE_CONTROL_PAUSE);
  EXPECT_EQ(State(kTrapServiceName), svc::SERVICE_PAUSED);
  EXPECT_TRUE(TrapListenerPaused());
  TrapSvcCtrlHandler(svc::SERVICE_CONTROL_PAUSE);  // paused already: reported again
  EXPECT_EQ(State(kTrapServiceName), svc::SERVICE_PAUSED);
  TrapSvcCtrlHandler(svc::SERVICE_CONTROL_CONTINUE);
  EXPECT_EQ(State(kTrapServiceName), svc::SERVICE_RUNNING);
  EXPECT_FALSE(TrapListenerPaused());

  RpcSvcCtrlHandler(svc::SERVICE_CONTROL_PAUSE);
  EXPECT_EQ(State(kRpcServiceName), svc::SERVICE_RUNNING);
  EXPECT_EQ(StopServices(), ERROR_SUCCESS);
  EXPECT_EQ(State(kTrapServiceName), 0u);  // the dispatcher has ended
}

TEST_F(HovletServicesTest, StopServerEndsTheRpcServiceAlone) {
  StartServices();
  Hovlet::StopServer_RPC();
  AwaitState(kRpcServiceName, svc::SERVICE_STOPPED);
  EXPECT_EQ(State(kTrapServiceName), svc::SERVICE_RUNNING);
  EXPECT_EQ(StoreThroughLibrary(), 0);  // nobody serves any more
  EXPECT_EQ(StopServices(), ERROR_SUCCESS);
}

TEST_F(HovletServicesTest, TheRpcServiceWorksOnAfterTheTrapServiceStopsAndARestartForgetsTheParameters) {
  StartServices();
  ASSERT_EQ(StoreThroughLibrary(), 1);
  EXPECT_TRUE(TrapReachesTheService());
  TrapSvcCtrlHandler(svc::SERVICE_CONTROL_STOP);
  AwaitState(kTrapServiceName, svc::SERVICE_STOPPED);

  std::uint32_t address = 0;
  std::int32_t time = 0;
  ErrorStruct err{};
  EXPECT_EQ(MACtoIP_RPC(Mac(kUnitMac), &address, &time, &err), 1);
  TrapEntry entry;
  TrapSearch search;
  EXPECT_EQ(GetTrap_RPC(Mac(kUnitMac), &entry, &search, 1, &err), 1);
  EXPECT_TRUE(TrapListenerRunning());  // the listener outlives its service
  EXPECT_EQ(StopServices(), ERROR_SUCCESS);

  StartServices();
  InitCopy fetched;
  err = {};
  EXPECT_EQ(GetInit_RPC(fetched, &err), 0);
  EXPECT_EQ(err.code, 3000);
  EXPECT_EQ(StopServices(), ERROR_SUCCESS);
}

}  // namespace
