/*
 * Reruns the current gtest case in a child copy of this executable with nss_wrapper preloaded, so
 * account and group lookups read private copies of /etc/passwd and /etc/group with extra group
 * lines appended. The parent sets the variable that InNssWrappedRun looks for, so the test body
 * knows it is the child. The parent reads all of the child's output within a time limit, then
 * waits for its exit and turns a nonzero code or a skip in the child into a failure or skip of its
 * own.
 */
#include "testing/process/nss_wrapped_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "testing/process/child_process.h"

namespace tolmira::testing {
namespace {

constexpr const char* kWrappedRunVariable = "TOLMIRA_NSS_WRAPPED_RUN";
// Within the time of the slowest tier.
constexpr std::chrono::seconds kRunLimit{170};

}  // namespace

bool InNssWrappedRun() { return std::getenv(kWrappedRunVariable) != nullptr; }

void RerunUnderNssWrapper(const std::filesystem::path& folder, const std::vector<std::string>& groupLines) {
  const std::filesystem::path library = NSS_WRAPPER_LIBRARY;
  // The build supplies NSS_WRAPPER_LIBRARY as a path; an empty path, or a file that is not on this
  // machine, skips the test instead of failing it.
  if (library.empty() || !std::filesystem::exists(library)) GTEST_SKIP() << "libnss-wrapper is not installed";
  const std::filesystem::path passwd = folder / "nss_wrapper_passwd";
  const std::filesystem::path group = folder / "nss_wrapper_group";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file("/etc/passwd", passwd, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file("/etc/group", group, std::filesystem::copy_options::overwrite_existing);
  {
    std::ofstream out(group, std::ios::app);
    for (const std::string& line : groupLines) out << line << "\n";
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The filter names only this test, e.g. "--gtest_filter=Groups.Member", so the child does not
  // run the whole program again.
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  // The sanitizer runtime is not the first library of a preloaded run.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // Options already set are kept, and the check is appended after a colon, so "detect_leaks=0"
  // becomes "detect_leaks=0:verify_asan_link_order=0"; an unset or empty value gives just the
  // check.
  const std::string sanitizerOptions =
      std::string(sanitizer != nullptr && *sanitizer != '\0' ? std::string(sanitizer) + ":" : "") +
      "verify_asan_link_order=0";
  ChildProcess child({"/proc/self/exe", filter},
                     {std::string(kWrappedRunVariable) + "=1", "LD_PRELOAD=" + library.string(),
                      "NSS_WRAPPER_PASSWD=" + passwd.string(), "NSS_WRAPPER_GROUP=" + group.string(),
                      // A library opened with RTLD_DEEPBIND does not go with the sanitizers.
                      "NSS_WRAPPER_DISABLE_DEEPBIND=1", "ASAN_OPTIONS=" + sanitizerOptions},
                     ChildStreams{.error_to_output = true});
  child.close_input();
  const auto output = child.read_to_end(kRunLimit);
  // The wait is tried only when the output reached its end within kRunLimit; otherwise status
  // stays empty and the child is terminated.
  const auto status = output ? child.wait(std::chrono::seconds(10)) : std::nullopt;
  if (!status) child.terminate();
  ASSERT_TRUE(status.has_value()) << "the run under nss_wrapper did not end\n" << output.value_or("");
  EXPECT_EQ(exit_code(*status), 0) << *output;
  // A run that skipped passes with exit code 0: say so here too.
  if (output->find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << *output;
}

}  // namespace tolmira::testing
