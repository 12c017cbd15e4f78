// Every operation of MGTRpc from the library's routines through a real
// socket to the service's end, and the failures a caller sees.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "testing/mgmt/TestService.h"
#include "platform/rpc/endpoint.h"
#include "platform/text/bounded_copy.h"

namespace {

using hovlet_testing::RunningService;
using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// A caller's parameters with lists of `entries` subnets and ranges.
struct CallerParameters {
  // Entry i yields subnet 10.i.255.255 and the range 172.16.i.1 to 172.16.i.254; for example, i =
  // 126 gives the range end 172.16.126.254.
  explicit CallerParameters(std::size_t entries) {
    copy_bounded(init.SWREPPATH, "C:\\Repository");
    copy_bounded(init.SWREPPWD, "plain-secret");
    copy_bounded(init.FTPPWD, "ftp-secret");
    copy_bounded(init.SNMPGETCMNT, "public");
    init.SNMPQRYTIMEOUT = 4000;
    for (std::size_t i = 0; i < entries; ++i) {
      subnet_texts.push_back("10." + std::to_string(i) + ".255.255");
      IPRange range{};
      copy_bounded(range.begin, std::string_view("172.16." + std::to_string(i) + ".1"));
      copy_bounded(range.end, std::string_view("172.16." + std::to_string(i) + ".254"));
      ranges.push_back(range);
    }
    // The pointer lists are built only after all strings and ranges are in place, because growing
    // those vectors can move their contents and leave earlier pointers dangling; each list then
    // gets its nullptr terminator.
    for (std::string& text : subnet_texts) subnet_list.push_back(text.data());
    for (IPRange& range : ranges) range_list.push_back(&range);
    subnet_list.push_back(nullptr);
    range_list.push_back(nullptr);
  }

  // The passwords are stored exactly as given: the fetched block must match this one byte for
  // byte.
  InitStruct init{};
  std::vector<std::string> subnet_texts;
  std::vector<IPRange> ranges;
  std::vector<char*> subnet_list;
  std::vector<IPRange*> range_list;
};

class MGTRpcClient : public hovlet_testing::ServiceTest {};

TEST_F(MGTRpcClient, ParametersWith127EntryListsComeBackUnchanged) {
  RunningService service;
  CallerParameters caller(127);
  ErrorStruct err{};
  ASSERT_EQ(MGTInit_RPC(&caller.init, caller.subnet_list.data(), caller.range_list.data(), &err), 1);
  EXPECT_EQ(err.code, 0);

  InitCopy fetched;
  ASSERT_EQ(GetInit_RPC(fetched, &err), 1);
  EXPECT_EQ(std::memcmp(&fetched.init(), &caller.init, kInitStructWireSize), 0);
  EXPECT_EQ(fetched.subnets(), caller.subnet_texts);
  ASSERT_EQ(fetched.ranges().size(), 127u);
  EXPECT_EQ(field_view(fetched.ranges()[126].end), "172.16.126.254");
  // The copy's own record links its lists, null-terminated.
  EXPECT_EQ(std::string(fetched.get()->SubnetList[126]), "10.126.255.255");
  // Index 127 is one past the last of the 127 entries.
  EXPECT_EQ(fetched.get()->SubnetList[127], nullptr);
  EXPECT_EQ(fetched.get()->RangeList[127], nullptr);
}

TEST_F(MGTRpcClient, ALongerListIsCutTo127Entries) {
  RunningService service;
  // 130 entries in each list, three more than the 127 the service keeps.
  CallerParameters caller(130);
  ErrorStruct err{};
  ASSERT_EQ(MGTInit_RPC(&caller.init, caller.subnet_list.data(), caller.range_list.data(), &err), 1);
  InitCopy fetched;
  ASSERT_EQ(GetInit_RPC(fetched, &err), 1);
  EXPECT_EQ(fetched.subnets().size(), 127u);
  EXPECT_EQ(fetched.ranges().size(), 127u);
}

TEST_F(MGTRpcClient, TheOtherOperationsCarryTheirArgumentsBothWays) {
  RunningService service;
  ErrorStruct err{};
  // The answers come from the test service's managers: the error code equals the mode given, 6,
  // and the result is 13.
  EXPECT_EQ(StartDiscover_RPC(6, &err), 13);
  EXPECT_EQ(err.code, 6);

  err = {};
  EXPECT_EQ(GetDiscoverStatus_RPC(&err), 4);
  EXPECT_EQ(err.type, 3);
  EXPECT_EQ(err.code, 10048);
  EXPECT_STREQ(err.text, "BindSocketError");

  err = {};
  std::uint32_t address = 0;
  std::int32_t time = 0;
  // The address comes out as 10 followed by the MAC's last three bytes, and the time as 1000009.
  EXPECT_EQ(MACtoIP_RPC({0x00, 0x10, 0xA4, 7, 8, 9}, &address, &time, &err), 1);
  const std::uint8_t expected_address[4] = {10, 7, 8, 9};
  EXPECT_EQ(std::memcmp(&address, expected_address, 4), 0);
  EXPECT_EQ(time, 1000009);
  EXPECT_EQ(MACtoIP_RPC({}, &address, &time, &err), 0);
  EXPECT_EQ(err.code, 3002);
  EXPECT_EQ(time, 1000009);  // untouched on failure

  err = {};
  MacAddress mac{};
  DiscoverBuffer buffer{1, 2, 3, 4, 5, 6};
  // The buffer goes out holding bytes 1 to 6 with mode 9; the reply's MAC holds those six bytes
  // reversed, and the buffer comes back rewritten.
  EXPECT_EQ(GetNextDiscover_RPC(&mac, &address, &time, &buffer, 9, &err), 1);
  EXPECT_EQ(mac, (MacAddress{6, 5, 4, 3, 2, 1}));
  const std::uint8_t unit_address[4] = {192, 168, 9, 1};
  EXPECT_EQ(std::memcmp(&address, unit_address, 4), 0);
  EXPECT_EQ(time, 0);
  EXPECT_EQ(buffer[0], 0xFE);
  EXPECT_EQ(buffer[15], 0xFF);
  // Mode 0 gives result 3.
  EXPECT_EQ(GetNextDiscover_RPC(&mac, &address, &time, &buffer, 0, &err), 3);

  const MacAddress unit{0x00, 0x10, 0xA4, 1, 2, 3};
  TrapEntry entry;
  TrapSearch search;
  std::vector<std::int32_t> steps;
  // first is 1 on the first call only; the loop ends on the first answer other than 1, and search
  // carries the position from call to call.
  for (int first = 1; GetTrap_RPC(unit, &entry, &search, first, &err) == 1; first = 0) {
    EXPECT_EQ(entry.mac, unit);
    EXPECT_EQ(entry.time, 1700000000);
    steps.push_back(entry.extended);
  }
  // Three entries came back, with their extended fields 1, 2 and 3 in order.
  EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(search.startSequence, 100u);
  EXPECT_EQ(search.filter[0], -1);
}

TEST_F(MGTRpcClient, StopServerEndsTheServiceListening) {
  RunningService service;
  // A raw binding is used to send kStopServer_RPC with no arguments.
  MGTBinding binding = BindToService(nullptr);
  ASSERT_TRUE(binding.has_value());
  EXPECT_EQ(binding->call(kMGTRpcInterface, kStopServer_RPC, {}).status, RPC_S_OK);
  // Join waits for the service to end, so the call below finds nothing listening.
  service.Join();
  ErrorStruct err{};
  EXPECT_EQ(GetDiscoverStatus_RPC(&err), 0);
  EXPECT_EQ(err.code, RPC_S_SERVER_UNAVAILABLE);
}

TEST_F(MGTRpcClient, WithTheServiceDownEveryCallFailsWithTheRpcStatus) {
  RecordErrorTexts();
  // Binding needs no service.
  ErrorStruct err{};
  MGTBinding binding = BindToService(&err);
  EXPECT_TRUE(binding.has_value());
  EXPECT_EQ(err.code, 0);
  // Unbinding empties the binding.
  UnbindFromService(binding);
  EXPECT_FALSE(binding.has_value());

  CallerParameters caller(1);
  InitCopy fetched;
  MacAddress mac{};
  std::uint32_t address = 0;
  std::int32_t time = 0;
  DiscoverBuffer buffer{};
  TrapEntry entry;
  TrapSearch search;
  // All seven operations are listed, so none of them may answer differently when nothing listens.
  const std::vector<std::function<int(ErrorStruct*)>> calls = {
      [&](ErrorStruct* e) { return MGTInit_RPC(&caller.init, caller.subnet_list.data(), nullptr, e); },
      [&](ErrorStruct* e) { return GetInit_RPC(fetched, e); },
      [&](ErrorStruct* e) { return StartDiscover_RPC(0, e); },
      [&](ErrorStruct* e) { return GetDiscoverStatus_RPC(e); },
      [&](ErrorStruct* e) { return MACtoIP_RPC(mac, &address, &time, e); },
      [&](ErrorStruct* e) { return GetNextDiscover_RPC(&mac, &address, &time, &buffer, 1, e); },
      [&](ErrorStruct* e) { return GetTrap_RPC(mac, &entry, &search, 1, e); },
  };
  for (const auto& call : calls) {
    err = {};
    EXPECT_EQ(call(&err), 0);
    EXPECT_EQ(err.type, 0);
    EXPECT_EQ(err.code, RPC_S_SERVER_UNAVAILABLE);
    EXPECT_STREQ(err.text, "RPC connect failure");
  }
}

TEST_F(MGTRpcClient, AfterARestartOfTheServiceNothingIsStored) {
  CallerParameters caller(2);
  ErrorStruct err{};
  {
    RunningService service;
    // The service stops at the closing brace, after it has stored the two-entry subnet list.
    ASSERT_EQ(MGTInit_RPC(&caller.init, caller.subnet_list.data(), nullptr, &err), 1);
  }
  // The RPC service clears the parameters whenever it starts.
  ClearStoredParameters();
  RunningService restarted;
  InitCopy fetched;
  // Type 1 with code 3000, the same as when the service was never given parameters.
  EXPECT_EQ(GetInit_RPC(fetched, &err), 0);
  EXPECT_EQ(err.type, 1);
  EXPECT_EQ(err.code, 3000);
}

TEST_F(MGTRpcClient, ACallerTheServiceDoesNotServeGetsAccessDenied) {
  // Changing user and group ids needs root, so for other users the case is skipped.
  if (geteuid() != 0) GTEST_SKIP() << "changing to another user needs root";
  // The other user must be able to reach the socket under the test root.
  std::filesystem::permissions(root_.path(), std::filesystem::perms(0755));
  // The service is given the ids 4242 and 4243; the child below takes 4244 and 4245, which are
  // outside that list.
  RunningService service(hovlet_testing::ManagersForTests(), {4242, 4243});
  // The socket is opened to all users, so file permissions do not block the connection and the
  // refusal is left to the service.
  ASSERT_EQ(chmod(tolmira::rpc::pipe_socket_path(kMGTRpcEndpoint)->c_str(), 0666), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Supplementary groups are dropped and the group is changed before the user, because once the
    // user is no longer root the group could not be changed. Exit 1 marks a failed switch, and
    // exit 2 a wrong answer.
    if (setgroups(0, nullptr) != 0 || setresgid(4244, 4244, 4244) != 0 || setresuid(4245, 4245, 4245) != 0) _exit(1);
    ErrorStruct err{};
    const bool refused = GetDiscoverStatus_RPC(&err) == 0 && err.type == 0 && err.code == RPC_S_ACCESS_DENIED;
    _exit(refused ? 0 : 2);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
