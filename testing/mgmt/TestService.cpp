/*
 * Provides the RPC end of the management service for tests. Fixed answers stand in for the
 * operations whose managers are not used here, and RunningService registers a manager table on an
 * RPC server and listens on a thread of its own. ServiceTest clears the stored parameters and the
 * output mode around each test. Visual debug output goes through Record into a process-wide list
 * under a mutex, and TakeOutput empties that list.
 */
#include "testing/mgmt/TestService.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "mgmt/service/rpc/MGTRpcServer.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/bounded_copy.h"

namespace hovlet_testing {

namespace {

std::mutex output_lock;
std::vector<std::string> output;

void Record(const char* text) {
  const std::lock_guard guard(output_lock);
  // A null text is recorded as an empty string, so the output keeps one entry per call.
  output.emplace_back(text != nullptr ? text : "");
}

void SetMode(std::int32_t visual, std::int32_t fileLog) {
  // Only visual mode installs Record as the output callback. File-logging mode passes null, so its
  // texts do not reach the recorder.
  const VisualDebugInfo mode{visual, fileLog, 0, nullptr, 0, visual != 0 ? &Record : nullptr};
  SetVisualDebug(&mode);
}

std::uint32_t Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  const std::uint8_t bytes[4] = {a, b, c, d};
  std::uint32_t address = 0;
  // The four bytes stay in memory order, so the result is in network byte order on any host, the
  // same layout inet_addr gives.
  std::memcpy(&address, bytes, sizeof address);
  return address;
}

int TestStartDiscover(std::int16_t mode, ErrorStruct* err) {
  err->code = mode;
  return 2 * mode + 1;
}

int TestDiscoverStatus(ErrorStruct* err) {
  err->type = kErrorTypeWsaErrDisc;
  err->code = 10048;
  tolmira::text::copy_bounded(err->text, "BindSocketError");
  return 4;
}

int TestMACtoIP(const MacAddress& mac, std::uint32_t* address, std::int32_t* time, ErrorStruct* err) {
  if (mac == MacAddress{}) {
    SetError(err, kErrorTypeMgt, kMgtNoAddressForMac, "MACToIP: No IP corresponding to MAC",
             "MACToIP: No IP corresponding to MAC");
    return 0;
  }
  *address = Address(10, mac[3], mac[4], mac[5]);
  *time = 1000000 + mac[5];
  return 1;
}

int TestGetNextDiscover(MacAddress* mac, std::uint32_t* address, std::int32_t* time, DiscoverBuffer* buffer,
                        std::int16_t first, ErrorStruct*) {
  // The buffer's first six bytes are written into the MAC in reverse. For example, 01 02 03 04 05
  // 06 gives 06-05-04-03-02-01. The whole buffer is then inverted, so a second call with the same
  // buffer reads its complement.
  std::reverse_copy(buffer->begin(), buffer->begin() + 6, mac->begin());
  *address = Address(192, 168, static_cast<std::uint8_t>(first), 1);
  *time = 0;
  for (std::uint8_t& byte : *buffer) byte = static_cast<std::uint8_t>(~byte);
  return first != 0 ? 1 : 3;
}

int TestGetTrap(const MacAddress& mac, TrapEntry* entry, TrapSearch* search, std::int16_t first, ErrorStruct*) {
  // The search is reset only when first is not 0. A call with first 0 continues the current
  // search.
  if (first != 0) *search = TrapSearch{1, mac, {-1, -1, -1, -1}, 0, 100, 0, 0};
  // The steps count up before the check: calls 1 to 3 answer entries with steps 1, 2 and 3. The
  // fourth call and every later one answer 0.
  if (++search->steps > 3) return 0;
  *entry = TrapEntry{mac, 6, 7, static_cast<std::int32_t>(search->steps), 0, 1700000000};
  return 1;
}

}  // namespace

MGTRpcManagers ManagersForTests() {
  MGTRpcManagers managers;
  managers.MGTInit_RPC = Hovlet::MGTInit_RPC;
  managers.GetInit_RPC = Hovlet::GetInit_RPC;
  managers.StartDiscover_RPC = TestStartDiscover;
  managers.GetDiscoverStatus_RPC = TestDiscoverStatus;
  managers.MACtoIP_RPC = TestMACtoIP;
  managers.GetNextDiscover_RPC = TestGetNextDiscover;
  managers.GetTrap_RPC = TestGetTrap;
  return managers;
}

RunningService::RunningService(MGTRpcManagers managers, tolmira::rpc::AccessPolicy policy) : server_(policy) {
  // The captured this lets a client's StopServer_RPC end ListenMGTRpc on this server, which is
  // what lets Join return.
  if (!managers.StopServer_RPC) managers.StopServer_RPC = [this] { server_.stop_listening(); };
  EXPECT_EQ(UseMGTRpcEndpoint(server_), RPC_S_OK);
  EXPECT_EQ(RegisterMGTRpc(server_, std::move(managers)), RPC_S_OK);
  // Listening runs on its own thread. wait_listening then holds the constructor until the server
  // is listening, so a test can call it as soon as construction returns.
  thread_ = std::jthread([this] { EXPECT_EQ(ListenMGTRpc(server_), RPC_S_OK); });
  server_.wait_listening();
}

RunningService::~RunningService() { Stop(); }

void RunningService::Join() {
  if (thread_.joinable()) thread_.join();
}

void RunningService::Stop() {
  // Once the thread has been joined, by Join or an earlier Stop, Stop does nothing. This is why
  // the destructor can call it unconditionally.
  if (!thread_.joinable()) return;
  EXPECT_EQ(StopMGTRpc(server_), RPC_S_OK);
  thread_.join();
}

ServiceTest::ServiceTest() {
  ClearStoredParameters();
  SetMode(0, 0);
  // Drops any texts left in the recorder by an earlier test.
  TakeOutput();
}

ServiceTest::~ServiceTest() {
  ClearStoredParameters();
  SetMode(0, 0);
}

void ServiceTest::RecordOutput() { SetMode(1, 0); }
void ServiceTest::RecordErrorTexts() { SetMode(0, 1); }

std::vector<std::string> ServiceTest::TakeOutput() {
  const std::lock_guard guard(output_lock);
  return std::exchange(output, {});
}

}  // namespace hovlet_testing
