#pragma once
// The management service's RPC end in a test: the server on a thread of
// its own at \pipe\Hovlet under a private platform root, with the service's
// real managers for storing and fetching the parameters and test answers
// for the operations whose managers live elsewhere in the service.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "platform/rpc/server.h"
#include "testing/temp_root.h"

namespace hovlet_testing {

// MGTInit_RPC and GetInit_RPC of the service, and these test answers:
//   StartDiscover_RPC(mode): result 2 * mode + 1, err.code = mode;
//   GetDiscoverStatus_RPC: result 4, err type 3, code 10048, "BindSocketError";
//   MACtoIP_RPC(mac): 0 with 3002 for the MAC 00-00-00-00-00-00, else 1
//     with the address 10.mac[3].mac[4].mac[5] and the time 1000000 + mac[5];
//   GetNextDiscover_RPC(buffer, first): the MAC of the buffer's first six
//     bytes reversed, the address 192.168.first.1, time 0, every byte of the
//     buffer inverted; result 1 when first is not 0, else 3;
//   GetTrap_RPC(mac, search, first): a new search when first is not 0
//     (byMac 1, the MAC, filters -1, start sequence 100, position 0); each
//     call advances the steps and answers the entry {mac, 6, 7, steps, 0,
//     1700000000}, until the fourth call answers 0.
MGTRpcManagers ManagersForTests();

class RunningService {
 public:
  // StopServer_RPC, when the table has none, stops this server.
  explicit RunningService(MGTRpcManagers managers = ManagersForTests(),
                          tolmira::rpc::AccessPolicy policy = tolmira::rpc::AccessPolicy::of_this_process());
  ~RunningService();
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;

  // Waits until listening has ended (after StopServer_RPC or Stop).
  void Join();
  void Stop();
  tolmira::rpc::Server& server() { return server_; }

 private:
  tolmira::rpc::Server server_;
  std::jthread thread_;
};

// A private platform root, no parameters stored and the management output
// mode all zero, for every test; and a recorder of the visual output.
class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest();
  ~ServiceTest() override;

  // Output to the recorder (visual), or file logging on without log files
  // (error texts reach the error records), or all off.
  static void RecordOutput();
  static void RecordErrorTexts();
  // The texts the recorder received, taken out.
  static std::vector<std::string> TakeOutput();

  tolmira::testing::TempRoot root_;
};

}  // namespace hovlet_testing
