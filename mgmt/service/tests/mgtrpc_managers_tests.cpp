// The service's managers for storing and fetching the parameters, called
// directly, and the stored copy under concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "mgmt/commands/rpc/MGTRpcLists.h"
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "testing/mgmt/TestService.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::rpc::CallContext;
using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// The fixture fills in a repository path, two passwords and a set community so that tests can
// check which of them a fetch or the log reveals; both callers share the second group of their
// context and differ in the first.
class MGTRpcManagerTest : public hovlet_testing::ServiceTest {
 protected:
  MGTRpcManagerTest() {
    copy_bounded(init_.SWREPPATH, "C:\\Repository");
    copy_bounded(init_.SWREPPWD, "repo-secret");
    copy_bounded(init_.FTPPWD, "ftp-secret");
    copy_bounded(init_.SNMPSETCMNT, "setcommunity");
  }

  // Encodes init_ and packs both lists as the RPC client would, then calls the manager directly,
  // leaving any error in err_.
  int Store(const std::vector<std::string>& subnets, const std::vector<IPRange>& ranges) {
    return Hovlet::MGTInit_RPC(EncodeParameterBlock(init_), PackSubnetList(subnets), PackRangeList(ranges), &err_);
  }

  // Asks for as many bytes as the span holds, on behalf of the given caller; the lists come back
  // in subnets_ and ranges_.
  int Fetch(std::span<std::uint8_t> block, const CallContext& call) {
    return Hovlet::GetInit_RPC(block, &subnets_, &ranges_, &err_, call);
  }

  InitStruct init_{};
  ErrorStruct err_{};
  MGTBlob subnets_;
  MGTBlob ranges_;
  const CallContext root_caller_{{1, 0, 0}, {4242, 4243}};
  const CallContext outsider_{{1, 4245, 4244}, {4242, 4243}};
};

// Before any store a fetch fails with type 1 and code 3000; a store with both lists empty fails
// with 3001 and stores nothing, while a single subnet is enough.
TEST_F(MGTRpcManagerTest, NothingIsStoredUntilParametersWithAListArrive) {
  ParameterBlock block{};
  EXPECT_EQ(Fetch(block, root_caller_), 0);
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 3000);

  err_ = {};
  EXPECT_EQ(Store({}, {}), 0);
  EXPECT_EQ(err_.code, 3001);
  EXPECT_FALSE(StoredParameters().has_value());

  copy_bounded(init_.SNMPGETCMNT, "first");
  EXPECT_EQ(Store({"10.0.0.255"}, {}), 1);
  ASSERT_TRUE(StoredParameters().has_value());
  // A later store without lists is refused and keeps the last good ones.
  copy_bounded(init_.SNMPGETCMNT, "second");
  err_ = {};
  EXPECT_EQ(Store({}, {}), 0);
  EXPECT_EQ(err_.code, 3001);
  ASSERT_TRUE(StoredParameters().has_value());
  EXPECT_EQ(field_view(StoredParameters()->init().SNMPGETCMNT), "first");
  EXPECT_EQ(StoredParameters()->subnets(), std::vector<std::string>{"10.0.0.255"});
}

TEST_F(MGTRpcManagerTest, TheBlockAndBothListsComeBackAsStored) {
  ASSERT_EQ(Store({"10.0.0.255", "10.1.0.255"}, {IPRange{"10.2.0.1", "10.2.0.9"}}), 1);
  ParameterBlock block{};
  ASSERT_EQ(Fetch(block, root_caller_), 1);
  EXPECT_EQ(block, EncodeParameterBlock(init_));
  ASSERT_TRUE(subnets_ && ranges_);
  EXPECT_EQ(UnpackSubnetList(*subnets_), (std::vector<std::string>{"10.0.0.255", "10.1.0.255"}));
  EXPECT_EQ(UnpackRangeList(*ranges_).size(), 1u);

  // A shorter request gets the leading bytes.
  std::vector<std::uint8_t> leading(40);
  // A 40-byte span gets exactly the first 40 bytes of the full block, so the reply is cut to the
  // length asked for.
  ASSERT_EQ(Fetch(leading, root_caller_), 1);
  EXPECT_TRUE(std::equal(leading.begin(), leading.end(), block.begin()));
}

// The outsider, with 4245 in its context, gets both password fields blank in its reply, while the
// path and the set community still come through unchanged.
TEST_F(MGTRpcManagerTest, PasswordsGoOnlyToCallersTheEndpointServes) {
  ASSERT_EQ(Store({"10.0.0.255"}, {}), 1);
  ParameterBlock block{};
  ASSERT_EQ(Fetch(block, outsider_), 1);
  InitStruct fetched{};
  DecodeParameterBlock(block, fetched);
  EXPECT_EQ(field_view(fetched.SWREPPWD), "");
  EXPECT_EQ(field_view(fetched.FTPPWD), "");
  EXPECT_EQ(field_view(fetched.SWREPPATH), "C:\\Repository");
  EXPECT_EQ(field_view(fetched.SNMPSETCMNT), "setcommunity");
  // The stored copy keeps them.
  EXPECT_EQ(field_view(StoredParameters()->init().SWREPPWD), "repo-secret");

  // A caller with 4242 where the outsider had 4245 is given the FTP password.
  ASSERT_EQ(Fetch(block, {{1, 4242, 4244}, {4242, 4243}}), 1);
  DecodeParameterBlock(block, fetched);
  EXPECT_EQ(field_view(fetched.FTPPWD), "ftp-secret");
}

// Output is recorded while storing: no line may hold either password or either community, the FTP
// password line shows asterisks, and each range is logged by its begin and end.
TEST_F(MGTRpcManagerTest, TheServiceSettingsLogHoldsNoPasswordAndNoCommunity) {
  RecordOutput();
  copy_bounded(init_.SNMPGETCMNT, "getcommunity");
  ASSERT_EQ(Store({"10.0.0.255"}, {IPRange{"10.2.0.1", "10.2.0.9"}}), 1);
  const std::vector<std::string> output = TakeOutput();
  for (const std::string& text : output) {
    for (const char* secret : {"repo-secret", "ftp-secret", "getcommunity", "setcommunity"}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
  }
  EXPECT_NE(std::find(output.begin(), output.end(), "FTPPassword = ***** "), output.end());
  EXPECT_NE(std::find(output.begin(), output.end(), "IP Begin = 10.2.0.1, IP End = 10.2.0.9 "), output.end());
}

TEST_F(MGTRpcManagerTest, ReadersAlwaysSeeAWholeCopy) {
  // Each store's block names its list size in DBNAME; a reader must always
  // find the two in agreement.
  std::atomic<bool> done = false;
  std::atomic<int> mismatches = 0;
  std::atomic<int> reads = 0;
  // The reader keeps going until the writer is done and it has read at least once, so the check
  // never passes without a single copy seen.
  std::thread reader([&] {
    while (!done || reads == 0) {
      if (auto copy = StoredParameters()) {
        ++reads;
        if (std::to_string(copy->subnets().size()) != field_view(copy->init().DBNAME)) ++mismatches;
        // A whole copy's SubnetList ends with a null pointer right after its last subnet.
        if (copy->get()->SubnetList[copy->subnets().size()] != nullptr) ++mismatches;
      }
    }
  });
  // The list length cycles 1 to 127 (round 130 gives 1 + 130 % 127 = 4), so consecutive stores
  // always differ in size and a mixed read would show a mismatch.
  for (int round = 0; round < 400; ++round) {
    const std::size_t count = 1 + static_cast<std::size_t>(round) % 127;
    copy_bounded(init_.DBNAME, std::string_view(std::to_string(count)));
    EXPECT_EQ(Store(std::vector<std::string>(count, "10.0.0.255"), {}), 1);
  }
  done = true;
  reader.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
