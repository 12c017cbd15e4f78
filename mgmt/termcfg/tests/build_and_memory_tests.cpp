// The terminal's build, memory and flash sizes: older builds report memory
// over three variables, newer ones in their registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mgmt/termcfg/tests/nostel_fixture.h"

namespace nostel_testing {
namespace {

using BuildAndMemory = NostelTest;

// The memory banks are given in bytes, and the results are read in whole megabytes.
constexpr int kMiB = 1048576;

TEST_F(BuildAndMemory, BuildText) {
  char out[kNostelTextOutputSize] = "old";
  ASSERT_EQ(GetBuildInfo(&unit_, &init_, out, &err_), 1) << err_.text;
  EXPECT_STREQ(out, "0430.001");

  // A get failure with status 2 on the build appears as code 4402, and the output buffer is left
  // unchanged.
  FailRequests("EntOidBuildNum", "get", 2);
  std::strcpy(out, "old");
  EXPECT_EQ(GetBuildInfo(&unit_, &init_, out, &err_), 0);
  EXPECT_EQ(err_.code, 4402);
  EXPECT_STREQ(out, "old");
}

TEST_F(BuildAndMemory, MemoryByBuild) {
  // The three memory banks give 100 + 4 + 4 MB; the registry holds 64.
  Put("EntOidRamBase", std::to_string(100 * kMiB + kMiB / 2));
  // Builds below 426 sum the banks, and 426 and later read 64 from the registry. A null or empty
  // build asks the terminal, which reports 0430.001. The short "99" counts as old.
  const struct {
    const char* what;
    const char* build;  // null: the terminal's own, 0430.001
    int megabytes;
  } cases[] = {
      {"build 425 sums the banks", "0425.001", 108},
      {"build 426 reads the registry", "0426", 64},
      {"the terminal's own build", nullptr, 64},
      {"an empty text reads the terminal's build", "", 64},
      {"a short build", "99", 108},
  };
  for (const auto& c : cases) {
    int megabytes = -1;
    EXPECT_EQ(GetMemoryConfigEx(&unit_, &init_, &megabytes, &err_, c.build), 1) << c.what << ": " << err_.text;
    EXPECT_EQ(megabytes, c.megabytes) << c.what;
  }
  int megabytes = -1;
  EXPECT_EQ(GetMemoryConfig(&unit_, &init_, &megabytes, &err_), 1);
  EXPECT_EQ(megabytes, 64);

  Put("EntOidBuildNum", "0425.001");
  EXPECT_EQ(GetMemoryConfig(&unit_, &init_, &megabytes, &err_), 1);
  EXPECT_EQ(megabytes, 108);
  // With RamVid failing only base and one bank remain: 100 + 4 = 104.
  FailRequests("EntOidRamVid", "get");
  EXPECT_EQ(GetMemoryConfig(&unit_, &init_, &megabytes, &err_), 1);
  EXPECT_EQ(megabytes, 104) << "a failed bank counts 0";
}

TEST_F(BuildAndMemory, AnUnreadableBuildCountsAsANewOne) {
  // With the base bank at 0, a result of 64 can only come from the registry, which shows that an
  // unreadable build is treated as new.
  Put("EntOidRamBase", "0");
  FailRequests("EntOidBuildNum", "get");
  int megabytes = -1;
  EXPECT_EQ(GetMemoryConfig(&unit_, &init_, &megabytes, &err_), 1);
  EXPECT_EQ(megabytes, 64);
  EXPECT_EQ(GetFlashConfig(&unit_, &init_, &megabytes, &err_), 1);
  EXPECT_EQ(megabytes, 32);
}

TEST_F(BuildAndMemory, NoMemoryIsAFailure) {
  // All three banks at zero on an old build give 0 megabytes, and that counts as a failure.
  for (const char* bank : {"EntOidRamBase", "EntOidRamVid", "EntOidRamExt"}) Put(bank, "0");
  int megabytes = -1;
  EXPECT_EQ(GetMemoryConfigEx(&unit_, &init_, &megabytes, &err_, "0400"), 0);
  EXPECT_EQ(megabytes, 0);
}

TEST_F(BuildAndMemory, FlashOnlyFromBuild426) {
  int megabytes = -1;
  EXPECT_EQ(GetFlashConfig(&unit_, &init_, &megabytes, &err_), 1) << err_.text;
  EXPECT_EQ(megabytes, 32) << "two flash banks of 16";
  // The request count is taken here to show that a flash query for an old build sends nothing.
  const auto requests = Requests();
  EXPECT_EQ(GetFlashConfigEx(&unit_, &init_, &megabytes, &err_, "0425.001"), 0);
  EXPECT_EQ(megabytes, 0);
  EXPECT_EQ(Requests(), requests) << "not read at all";

  // The terminal's own build, reported as 0412, is also too old for flash.
  Put("EntOidBuildNum", "0412");
  megabytes = -1;
  EXPECT_EQ(GetFlashConfig(&unit_, &init_, &megabytes, &err_), 0);
  EXPECT_EQ(megabytes, 0);
}

}  // namespace
}  // namespace nostel_testing
