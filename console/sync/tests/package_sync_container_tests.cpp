/*
 * Runs PackageSyncContainer against the repository fixture. Sync records a check under a name, and
 * Retry copies what that check left pending, once. A later check of the same name replaces an
 * earlier one. The tests also cover the message pump that runs during comparison and the
 * single-instance rule, under which a second container ends the process.
 */
#include "console/sync/PackageSyncContainer.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/sync/tests/repository_fixture.h"
#include "platform/ui/message_box.h"

namespace {

class PackageSyncContainerTest : public RepositoryFixture {
 protected:
  int Sync(const wchar_t* name) {
    // Null callback and context: the container is used here without progress reports.
    return container_.Sync(name, kMaster, L"admin", L"pw", kRemote, L"admin", L"pw", L"tool.tsp", nullptr, nullptr,
                           kSyncModePackage);
  }
  PackageSyncContainer container_;
};

TEST_F(PackageSyncContainerTest, IdenticalPackageLeavesNothingToRetry) {
  CopyMasterToRemote();
  EXPECT_EQ(Sync(L"Remote1"), kSyncIdentical);
  EXPECT_FALSE(container_.IsPending(L"Remote1"));
  EXPECT_EQ(container_.Retry(L"Remote1"), kSyncNothingPending);
}

// Sync only compares, so the remote gets no package file until Retry copies it. A second Retry
// finds nothing left.
TEST_F(PackageSyncContainerTest, DifferenceIsCopiedOnceByRetry) {
  EXPECT_EQ(Sync(L"Remote1"), kSyncDifferent);
  EXPECT_TRUE(container_.IsPending(L"Remote1"));
  EXPECT_FALSE(std::filesystem::exists(remote_ / "tool.tsp"));
  EXPECT_EQ(container_.Retry(L"Remote1"), kSyncIdentical);
  EXPECT_TRUE(TreesEqual(master_, remote_));
  EXPECT_EQ(container_.Retry(L"Remote1"), kSyncNothingPending);
}

// The first check leaves a copy pending; once the remote is made equal, the second check clears
// that pending copy.
TEST_F(PackageSyncContainerTest, ALaterCheckReplacesWhatAnEarlierOneKept) {
  EXPECT_EQ(Sync(L"Remote1"), kSyncDifferent);
  CopyMasterToRemote();
  EXPECT_EQ(Sync(L"Remote1"), kSyncIdentical);
  EXPECT_FALSE(container_.IsPending(L"Remote1")) << "the earlier check no longer counts";
  EXPECT_EQ(container_.Retry(L"Remote1"), kSyncNothingPending);
}

// A global, because the pump is a plain function pointer and a lambda with no capture can only
// reach global state.
int g_pumped = 0;

TEST_F(PackageSyncContainerTest, SyncPumpsMessagesWhileComparing) {
  CopyMasterToRemote();
  SetSyncMessagePump([] { ++g_pumped; });
  EXPECT_EQ(Sync(L"Remote1"), kSyncIdentical);
  // Reset so that later tests run without the counting pump.
  SetSyncMessagePump(nullptr);
  EXPECT_GT(g_pumped, 0);
}

TEST_F(PackageSyncContainerTest, SingletonKnowsTheLiveContainer) {
  EXPECT_EQ(PackageSyncContainer::Instance(), &container_);
  EXPECT_EQ(ReadableTypeName(typeid(PackageSyncContainer).name()), "PackageSyncContainer");
}

// EXPECT_EXIT runs the body in a child process. The answerer prints the box's text and caption
// joined by '|' and accepts the box, so the expected exit code 255 and the regex match what the
// box shows.
TEST_F(PackageSyncContainerTest, SecondContainerEndsTheProcess) {
  EXPECT_EXIT(
      {
        tolmira::ui::SetMessageBoxAnswerer([](const tolmira::ui::MessageBoxRequest& box) {
          fprintf(stderr, "%ls|%ls\n", box.text.c_str(), box.caption.c_str());
          return tolmira::ui::IDOK;
        });
        auto second = std::make_unique<PackageSyncContainer>();
      },
      ::testing::ExitedWithCode(255), "Too many instances of object: PackageSyncContainer\\|LimitedInstance exception");
}

}  // namespace
