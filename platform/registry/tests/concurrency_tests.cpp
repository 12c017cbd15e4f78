/*
 * Runs several writers at once, first as forked processes and then as threads, all calling
 * write_values on the one machine hive. Each writer adds kWritesEach values of its own to
 * SOFTWARE\Shared and rewrites "last" in its own subkey Writer<n>. The volatile option on that
 * subkey write alternates from one write to the next. expect_all_values then checks that no value,
 * subkey or final counter of any writer was lost.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

namespace tolmira::registry::test {
namespace {

using Concurrency = RegistryTest;

constexpr int kWritesEach = 60;

// Each writer sets its own values in the one shared key; a value of the
// shared counter key is created by every writer too.
bool write_values(int writer) {
  for (int i = 0; i < kWritesEach; ++i) {
    const std::wstring name = L"w" + std::to_wstring(writer) + L"-" + std::to_wstring(i);
    if (write_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared", name, static_cast<DWORD>(i)) != ERROR_SUCCESS) {
      return false;
    }
    // Even i passes REG_OPTION_NON_VOLATILE and odd i passes REG_OPTION_VOLATILE. The subkey
    // already exists from the i = 0 write, so every later write targets that existing key.
    if (write_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared\\Writer" + std::to_wstring(writer), L"last",
                    static_cast<DWORD>(i), i % 2 == 0 ? REG_OPTION_NON_VOLATILE : REG_OPTION_VOLATILE) !=
        ERROR_SUCCESS) {
      return false;
    }
  }
  return true;
}

void expect_all_values(int writers) {
  Key key;
  ASSERT_EQ(key.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared"), ERROR_SUCCESS);
  KeyInfo info;
  ASSERT_EQ(key.query_info(info), ERROR_SUCCESS);
  // With two writers this expects 2 × 60 = 120 values and 2 subkeys, one Writer<n> per writer.
  EXPECT_EQ(info.values, static_cast<DWORD>(writers * kWritesEach));
  EXPECT_EQ(info.subkeys, static_cast<DWORD>(writers));
  for (int writer = 0; writer < writers; ++writer) {
    for (int i = 0; i < kWritesEach; ++i) {
      DWORD value = 0;
      ASSERT_EQ(key.query_dword(L"w" + std::to_wstring(writer) + L"-" + std::to_wstring(i), value), ERROR_SUCCESS);
      EXPECT_EQ(value, static_cast<DWORD>(i));
    }
    DWORD last = 0;
    EXPECT_EQ(read_dword(key, L"Writer" + std::to_wstring(writer), L"last", last), ERROR_SUCCESS);
    // The last write of each writer uses i = kWritesEach - 1, which is 59.
    EXPECT_EQ(last, static_cast<DWORD>(kWritesEach - 1));
  }
}

TEST_F(Concurrency, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kProcesses = 2;
  // Each child blocks reading this pipe, so the processes begin writing together rather than one
  // after another.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int writer = 0; writer < kProcesses; ++writer) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child must drop its inherited write end. Otherwise its own copy keeps the pipe open,
      // and the read below never sees end of file.
      close(start[1]);
      char go;
      const bool started = read(start[0], &go, 1) == 0;  // released together when the pipe closes
      // _exit ends the child without running the test framework's exit handlers. Its status
      // reports whether its writes succeeded.
      _exit(started && write_values(writer) ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Once every write end is closed, each child's blocked read returns 0 and it starts writing.
  close(start[0]);
  close(start[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  expect_all_values(kProcesses);
}

TEST_F(Concurrency, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  // Uses char rather than bool, so each thread writes a byte of its own. A std::vector<bool> packs
  // its elements into shared words.
  std::vector<char> ok(kThreads, 0);
  for (int writer = 0; writer < kThreads; ++writer) {
    threads.emplace_back([writer, &ok] { ok[writer] = write_values(writer); });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ok, std::vector<char>(kThreads, 1));
  expect_all_values(kThreads);
}

}  // namespace
}  // namespace tolmira::registry::test
