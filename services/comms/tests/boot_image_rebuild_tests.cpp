// The rebuild of every repository's boot images from the master images in
// the TFTP root of the master share, on each database engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/password_scrambler.h"
#include "services/comms/boot/BootImage.h"
#include "testing/comms/comms_test_support.h"

namespace {

namespace fs = std::filesystem;

class BootImageRebuildTest : public CommsDbTest {
 protected:
  void SetUp() override {
    CommsDbTest::SetUp();
    // Returning at once after a fatal failure of the base set-up keeps the folder from being
    // created under a root that was never prepared.
    if (HasFatalFailure()) return;
    fs::create_directories(TftpRoot());
  }
  // The tests place the master images here and read the copies back from here; it is the tftp root
  // of the share \\localhost\rep that InsertMasterAndParameters names.
  fs::path TftpRoot() const { return root.path() / "shares" / "rep" / "tftp root"; }
  void WriteFile(const std::string& name, const std::string& bytes) {
    // Binary mode writes the bytes unchanged, so the image blocks reach the rebuild exactly as
    // built.
    std::ofstream(TftpRoot() / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(TftpRoot() / name, std::ios::binary);
    // Reads the whole file; a file that was never created gives an empty string, so the
    // comparisons fail instead of throwing.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The password is stored scrambled, and the rebuild is expected to write the plain "branchpw"
  // into the branch copy.
  void AddRepository(const std::wstring& name, const std::wstring& path, const std::wstring& user) {
    InsertRow(L"SWREPS", {{L"SWREPNAME", name},
                          {L"SWREPPATH", path},
                          {L"SWREPUSR", user},
                          {L"SWREPPWD", ScramblePassword(L"branchpw")}});
  }
  // Copies are named after the repository id, so the name alone is not enough to find them.
  std::int32_t RepositoryId(const wchar_t* name) {
    tag_SWREPINFO repository;
    EXPECT_NE(DB_GetSWRepInfo(OpenHandle(), name, &repository), 0);
    return repository.SWREPID;
  }

  // The master image serves both as a base image to patch and as a stray copy that must come
  // through byte for byte.
  const std::string image = BootImageFieldBlock() + BootImageHostsBlock();
};

TEST_P(BootImageRebuildTest, EachRepositoryGetsPatchedCopiesOfTheMasterImages) {
  InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"DOM\\admin", L"secret");
  // Unusable repositories are skipped; the ones after them are still served.
  AddRepository(L"NOSHARE", L"\\\\localhost\\", L"DOM\\user");
  // A user without a backslash has no domain and is refused, as the second logged message shows.
  AddRepository(L"NODOMAIN", L"\\\\localhost\\rep\\", L"user");
  // BRANCH is the one usable non-master repository, and its share is given by address, not by
  // machine name.
  AddRepository(L"BRANCH", L"\\\\127.0.0.1\\branch\\", L"BR\\branchuser");
  WriteFile("boot.1", image);
  WriteFile("boot.0", "companion");
  WriteFile("boot_9.1", image);  // a copy made for repository 9, never a base image

  RebuildBootFloppies(OpenHandle());

  // If BRANCH got id 3, its copies are boot_3.1 and boot_3.0.
  const std::string branch = "boot_" + std::to_string(RepositoryId(L"BRANCH"));
  // The master's own base image is patched in place: "DOM\admin" is split at the backslash into
  // domain and user, and the share loses its trailing backslash.
  EXPECT_EQ(BootImageFields(ReadFile("boot.1")), PatchedFields("admin", "secret", "DOM", "\\\\localhost\\rep"));
  EXPECT_EQ(BootImageHostsLine(ReadFile("boot.1")), "127.0.0.1       localhost      ");
  EXPECT_EQ(BootImageFields(ReadFile(branch + ".1")),
            PatchedFields("branchuser", "branchpw", "BR", "\\\\127.0.0.1\\branch"));
  // The ".0" companion is copied for the branch without being patched.
  EXPECT_EQ(ReadFile(branch + ".0"), "companion");
  EXPECT_EQ(ReadFile("boot_9.1"), image);
  // No name beginning with "boot_9_" may appear, which would mean boot_9.1 had been taken as a
  // base image and copied.
  for (const auto& entry : fs::directory_iterator(TftpRoot())) {
    EXPECT_NE(entry.path().filename().string().rfind("boot_9_", 0), 0u) << entry.path();
  }
  EXPECT_TRUE(window.Logged("Repository Path Invalid: Must Be \\\\Machine\\Share"));
  EXPECT_TRUE(window.Logged("Repository User Invalid: Must be \\\\Domain\\User"));
  EXPECT_TRUE(window.Logged("Customized boot floppy SWREP: BRANCH FILE: "));
}

TEST_P(BootImageRebuildTest, WithoutBaseImagesNothingIsDone) {
  InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"DOM\\admin", L"secret");
  WriteFile("boot_3.1", image);
  RebuildBootFloppies(OpenHandle());
  EXPECT_TRUE(window.Logged("Rebuilding boot floppies on MASTER repository: \\\\localhost\\rep\\"));
  EXPECT_FALSE(window.Logged("Customized boot floppy"));
  EXPECT_EQ(ReadFile("boot_3.1"), image);
}

TEST_P(BootImageRebuildTest, AnImageThatCannotBePatchedIsReported) {
  InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"DOM\\admin", L"secret");
  WriteFile("old.1", BootImageFieldBlock("2.00"));
  RebuildBootFloppies(OpenHandle());
  EXPECT_TRUE(window.Logged("Unable To Customize Boot Floppy SWREP:MASTER FILE:"));
}

TOLMIRA_DB_TEST_SUITE(BootImageRebuildTest);

}  // namespace
