/*
 * Tests SyncObject end to end on the fixture's two shares. Run connects and compares, filling
 * FilePairs and FoldersToCreate, and Copy then carries them out. The Record callback collects
 * every progress text and can stop the work at a chosen call. The tests cover missing
 * destinations, folder mode, failed and stopped copies with the old destination restored, refused
 * targets, and a share that checks the account.
 */
#include "console/sync/SyncObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sync/tests/repository_fixture.h"
#include "platform/net/share/share_connection.h"

namespace {

struct Calls {
  std::vector<std::wstring> texts;
  // The default -1 never matches an index, so the work runs to the end.
  int stopAtCall = -1;  // answer non-zero at this call (0-based)
};

int Record(const wchar_t* text, const wchar_t*, int, int, void* context) {
  auto* calls = static_cast<Calls*>(context);
  calls->texts.emplace_back(text);
  // The call count before this call is its 0-based index; answering 1 there asks the work to stop.
  return static_cast<int>(calls->texts.size()) - 1 == calls->stopAtCall ? 1 : 0;
}

class SyncObjectTest : public RepositoryFixture {
 protected:
  int Run(const wchar_t* remote = kRemote, const wchar_t* package = L"tool.tsp", int mode = kSyncModePackage) {
    sync_.m_name = L"Remote1";
    return sync_.Run(kMaster, L"admin", L"secret", remote, L"admin", L"secret", package, Record, &calls_, mode);
  }
  SyncObject sync_;
  Calls calls_;
};

// The first report carries the plain name and the last one the "verifying - " form. Copy with
// nothing to copy also returns kSyncIdentical.
TEST_F(SyncObjectTest, IdenticalPackageNeedsNoCopy) {
  CopyMasterToRemote();
  EXPECT_EQ(Run(), kSyncIdentical);
  EXPECT_TRUE(sync_.FilePairs().empty());
  EXPECT_EQ(sync_.Copy(), kSyncIdentical);
  ASSERT_FALSE(calls_.texts.empty());
  EXPECT_EQ(calls_.texts.front(), L"Remote1");
  EXPECT_EQ(calls_.texts.back(), L"verifying - Remote1");
}

// readme.txt has the same size but other content, so only the CRC comparison can tell them apart.
// All 4 files are listed (the package file and the three in its folder), not only the two that
// changed.
TEST_F(SyncObjectTest, SameSizeOtherContentRewritesTheWholePackage) {
  CopyMasterToRemote();
  Write(remote_ / "tool" / "readme.txt", "READ ME");
  Write(remote_ / "tool" / "setup.cmd", "stale");  // other size, but copied anyway
  EXPECT_EQ(Run(), kSyncDifferent);
  EXPECT_EQ(sync_.FilePairs().size(), 4u);
  EXPECT_EQ(sync_.Copy(), kSyncIdentical);
  EXPECT_TRUE(TreesEqual(master_, remote_));
  EXPECT_FALSE(std::filesystem::exists(remote_ / "tool.tsp.old"));
  EXPECT_FALSE(std::filesystem::exists(remote_ / "tool.old"));
}

TEST_F(SyncObjectTest, MissingDestinationIsCreatedBelowTheShare) {
  EXPECT_EQ(Run(), kSyncDifferent);
  // FoldersToCreate is deepest first, so the last entry is the highest folder still below the
  // share root.
  EXPECT_EQ(sync_.FoldersToCreate().back(), L"\\\\REPOHOST\\REMOTE\\apps");
  EXPECT_EQ(sync_.Copy(), kSyncIdentical);
  EXPECT_TRUE(TreesEqual(master_, remote_));
}

// In folder mode the package name is the folder "tool"; the differing "tool.tsp" beside it is
// neither compared nor copied.
TEST_F(SyncObjectTest, FolderModeComparesTheFolderOnly) {
  CopyMasterToRemote();
  Write(remote_ / "tool.tsp", "other package file");
  EXPECT_EQ(Run(kRemote, L"tool", kSyncModeFolder), kSyncIdentical);
  Write(remote_ / "tool" / "bin" / "tool.bin", std::string(200000, 'y'));
  EXPECT_EQ(Run(kRemote, L"tool", kSyncModeFolder), kSyncDifferent);
  EXPECT_EQ(sync_.Copy(), kSyncIdentical);
  EXPECT_TRUE(TreesEqual(master_ / "tool", remote_ / "tool"));
  EXPECT_EQ(Read(remote_ / "tool.tsp"), "other package file");
}

TEST_F(SyncObjectTest, FailedCopyRestoresTheOldCopy) {
  CopyMasterToRemote();
  Write(remote_ / "tool.tsp", "old package!");
  Write(remote_ / "tool" / "bin" / "tool.bin", std::string(200000, 'z'));
  ASSERT_EQ(Run(), kSyncDifferent);
  // The listing is sorted by name: the package file, then bin\tool.bin, then
  // readme.txt, which vanishes from the master before the copy.
  ASSERT_GE(sync_.FilePairs().size(), 3u);
  ASSERT_EQ(sync_.FilePairs()[2].first, L"\\\\REPOHOST\\MASTER\\tool\\readme.txt");
  std::filesystem::remove(master_ / "tool" / "readme.txt");
  // The missing master file makes Copy return that Win32 error. Files already copied and the one
  // not reached get their old copies back, and no ".old" remains.
  EXPECT_EQ(sync_.Copy(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Read(remote_ / "tool.tsp"), "old package!");
  EXPECT_EQ(Read(remote_ / "tool" / "bin" / "tool.bin"), std::string(200000, 'z'));
  EXPECT_EQ(Read(remote_ / "tool" / "readme.txt"), "read me");
  EXPECT_FALSE(std::filesystem::exists(remote_ / "tool.tsp.old"));
  EXPECT_FALSE(std::filesystem::exists(remote_ / "tool.old"));
}

TEST_F(SyncObjectTest, StopDuringTheCopyRestoresTheOldCopy) {
  CopyMasterToRemote();
  Write(remote_ / "tool.tsp", "old package!");
  ASSERT_EQ(Run(), kSyncDifferent);
  // The count after Run is the index of the first progress call that Copy makes. The stopped copy
  // reports kSyncIdentical, but Cancelled is set and the old copy is back.
  calls_.stopAtCall = static_cast<int>(calls_.texts.size());  // the first call of the copy
  EXPECT_EQ(sync_.Copy(), kSyncIdentical);
  EXPECT_TRUE(sync_.Cancelled());
  EXPECT_EQ(Read(remote_ / "tool.tsp"), "old package!");
  EXPECT_FALSE(std::filesystem::exists(remote_ / "tool.tsp.old"));
  EXPECT_FALSE(std::filesystem::exists(remote_ / "tool.old"));
}

TEST_F(SyncObjectTest, StopAtVerifyingFilesOpensNothing) {
  // The very first report stops Run before any comparison, so nothing is listed.
  calls_.stopAtCall = 0;
  EXPECT_EQ(Run(), kSyncCancelled);
  EXPECT_EQ(calls_.texts, std::vector<std::wstring>{L"Remote1"});
  EXPECT_TRUE(sync_.FilePairs().empty());
}

TEST_F(SyncObjectTest, UnconnectableOrUnsafeTargetsAnswerCancelled) {
  struct Case {
    const wchar_t* remote;
    const wchar_t* package;
    int mode;
  };
  // The four cases are an unknown host, an unknown share, mode 1 (neither package nor folder
  // mode), and a package name with ".." parts. Each is refused before any progress report.
  for (const Case& c : {Case{L"\\\\NOHOST\\REMOTE\\apps", L"tool.tsp", kSyncModePackage},
                        Case{L"\\\\REPOHOST\\NOSHARE", L"tool.tsp", kSyncModePackage},
                        Case{kRemote, L"tool.tsp", 1},
                        Case{kRemote, L"..\\..\\tool.tsp", kSyncModePackage}}) {
    calls_.texts.clear();
    EXPECT_EQ(Run(c.remote, c.package, c.mode), kSyncCancelled) << c.remote << L" " << c.package;
    EXPECT_TRUE(calls_.texts.empty());
  }
}

TEST_F(SyncObjectTest, RemoteShareChecksTheAccount) {
  // "Rep0sitory!" hashed with SHA-512 crypt (openssl passwd -6).
  Write(remoteShare_.string() + ".account",
        "admin:$6$tolmirasalt$eT8g5BgaVOX5YYnhBk2WV7RgkB/zkhC0PZjg8YMCpoJTU7M9wtEH7u6BNJJiQumlxlaS23uk1d3WhwCHTTbx50\n");
  sync_.m_name = L"Remote1";
  // The empty master password is accepted, while the wrong remote password refuses the run with
  // kSyncCancelled.
  EXPECT_EQ(sync_.Run(kMaster, L"admin", L"", kRemote, L"admin", L"wrong", L"tool.tsp", nullptr, nullptr,
                      kSyncModePackage),
            kSyncCancelled);
  // The master connection made before the failure is undone.
  EXPECT_FALSE(tolmira::net::is_share_connected(kMaster));
  // The same object run again with the right password connects both shares and finds the empty
  // remote different.
  EXPECT_EQ(sync_.Run(kMaster, L"admin", L"", kRemote, L"admin", L"Rep0sitory!", L"tool.tsp", nullptr, nullptr,
                      kSyncModePackage),
            kSyncDifferent);
  EXPECT_TRUE(tolmira::net::is_share_connected(L"\\\\REPOHOST\\REMOTE"));
  EXPECT_EQ(sync_.Copy(), kSyncIdentical);
  EXPECT_TRUE(TreesEqual(master_, remote_));
}

}  // namespace
