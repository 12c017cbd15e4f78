// The service's end of MGTRpc on its socket: requests that do not decode
// and operations without a manager are refused before any manager runs.
#include <gtest/gtest.h>

#include "mgmt/service/rpc/MGTRpcServer.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "testing/mgmt/TestService.h"
#include "platform/rpc/binding.h"

namespace {

using hovlet_testing::RunningService;
using tolmira::rpc::Binding;

// Call opens a new binding to the MGTRpc protocol and endpoint and sends one raw request for the
// operation, returning the call's status and reply bytes.
class MGTRpcServerTest : public hovlet_testing::ServiceTest {
 protected:
  tolmira::rpc::CallResult Call(MGTRpcOperation operation, const MGTBytes& request) {
    std::optional<Binding> binding;
    EXPECT_EQ(Binding::create(kMGTRpcProtocol, "", kMGTRpcEndpoint, binding), RPC_S_OK);
    return binding->call(kMGTRpcInterface, operation, request);
  }
};

// Each case is truncated, empty, stray bytes, a length of -1 or 1661, or a MACtoIP request sent as
// GetTrap; all must get RPC_X_BAD_STUB_DATA with runs still 0, and then one well-formed MGTInit
// runs the replacement manager once, showing the counter does count.
TEST_F(MGTRpcServerTest, MalformedRequestsAreRefusedWithoutRunningAManager) {
  int runs = 0;
  MGTRpcManagers managers = hovlet_testing::ManagersForTests();
  managers.MGTInit_RPC = [&runs](const ParameterBlock&, std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                                 ErrorStruct*) { return ++runs; };
  managers.StopServer_RPC = [&runs] { ++runs; };
  RunningService service(managers);

  MGTBytes truncated = EncodeMessage(MGTInitRequest{});
  truncated.pop_back();
  MGTBytes negative_length = EncodeMessage(GetInitRequest{-1, {}});
  // 1661 is refused here while 1660 decodes in the next test, so the accepted length ends at 1660.
  MGTBytes too_long = EncodeMessage(GetInitRequest{1661, {}});
  struct Case {
    MGTRpcOperation operation;
    MGTBytes request;
  };
  const Case cases[] = {
      {kMGTInit_RPC, truncated}, {kMGTInit_RPC, {}},           {kGetInit_RPC, negative_length},
      {kGetInit_RPC, too_long},  {kStopServer_RPC, {1, 2, 3}}, {kGetTrap_RPC, EncodeMessage(MACtoIPRequest{})},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.operation, c.request).status, RPC_X_BAD_STUB_DATA) << c.operation;
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(Call(kMGTInit_RPC, EncodeMessage(MGTInitRequest{})).status, RPC_S_OK);
  EXPECT_EQ(runs, 1);
}

// Only MGTInit_RPC has a manager, so well-formed requests for other operations get
// RPC_S_PROCNUM_OUT_OF_RANGE instead of a decode error.
TEST_F(MGTRpcServerTest, AnOperationWithoutAManagerIsOutOfRange) {
  MGTRpcManagers managers;
  managers.MGTInit_RPC = Hovlet::MGTInit_RPC;
  RunningService service(managers);
  EXPECT_EQ(Call(kStartDiscover_RPC, EncodeMessage(StartDiscoverRequest{})).status, RPC_S_PROCNUM_OUT_OF_RANGE);
  EXPECT_EQ(Call(kGetInit_RPC, EncodeMessage(GetInitRequest{1660, {}})).status, RPC_S_PROCNUM_OUT_OF_RANGE);
}

// A second registration on the same server is refused, ListenMGTRpc blocks in its own thread until
// StopMGTRpc, and a stop after listening has ended reports RPC_S_NOT_LISTENING.
TEST_F(MGTRpcServerTest, TheEndpointAndTheInterfaceAreSetUpOnceAndStopped) {
  tolmira::rpc::Server server;
  EXPECT_EQ(UseMGTRpcEndpoint(server), RPC_S_OK);
  EXPECT_EQ(RegisterMGTRpc(server, hovlet_testing::ManagersForTests()), RPC_S_OK);
  EXPECT_EQ(RegisterMGTRpc(server, hovlet_testing::ManagersForTests()), RPC_S_ALREADY_REGISTERED);
  std::jthread listening([&server] { EXPECT_EQ(ListenMGTRpc(server), RPC_S_OK); });
  // Waiting for the server to listen keeps the call below from finding no server.
  server.wait_listening();
  ResultReply reply;
  const auto answer = Call(kGetDiscoverStatus_RPC, EncodeMessage(ErrorOnlyRequest{}));
  ASSERT_EQ(answer.status, RPC_S_OK);
  ASSERT_TRUE(DecodeMessage(answer.reply, reply));
  EXPECT_EQ(reply.result, 4);
  EXPECT_EQ(StopMGTRpc(server), RPC_S_OK);
  listening.join();
  EXPECT_EQ(StopMGTRpc(server), RPC_S_NOT_LISTENING);
}

}  // namespace
