/*
 * Tests of how ProgramRunner builds and splits command lines and of starting a program without
 * waiting for it. The start test runs /bin/sh so that the child writes into a FIFO made in a
 * temporary root, then reads the child's output back to prove it ran.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/util/system/ProgramRunner.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace quillane {
namespace {

TEST(ProgramRunner, CommandLines) {
  // The quote flag decides only whether the arguments are wrapped in double quotes; the program
  // path is quoted either way. An empty program leaves the arguments as the whole line.
  const std::tuple<const wchar_t*, const wchar_t*, bool, const wchar_t*> cases[] = {
      {L"C:\\vnc\\viewer.exe", L"host:1", true, L"\"C:\\vnc\\viewer.exe\" \"host:1\""},
      {L"C:\\vnc\\viewer.exe", L"-a host", false, L"\"C:\\vnc\\viewer.exe\" -a host"},
      {L"", L"notepad file.txt", false, L"notepad file.txt"},
  };
  for (const auto& [program, arguments, quote, line] : cases) {
    EXPECT_EQ(ProgramCommandLine(program, arguments, quote), line);
  }
  // Quoted parts keep their spaces, a run of spaces separates only once, and an empty pair of
  // quotes gives an empty argument.
  EXPECT_EQ(SplitCommandLine(L"\"C:\\my dir\\p\"  a \"b c\" \"\""),
            (std::vector<std::wstring>{L"C:\\my dir\\p", L"a", L"b c", L""}));
}

// The child writes into a FIFO; opening its reading end waits for the child.
TEST(ProgramRunner, StartsTheProgramWithoutWaiting) {
  tolmira::testing::TempRoot root;
  const std::string fifo = (root.path() / "done").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(RunProgram(L"/bin/sh", tolmira::text::widen("-c \"echo started > '" + fifo + "'\""), false));
  const int fd = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char text[16] = {};
  // Eight bytes: 'started' and its line break.
  EXPECT_EQ(read(fd, text, sizeof text - 1), 8);
  close(fd);
  EXPECT_STREQ(text, "started\n");

  // A program that does not exist, or an empty program name, gives false.
  EXPECT_FALSE(RunProgram(L"/nonexistent/program", L"", false));
  EXPECT_FALSE(RunProgram(L"", L"", false));
}

}  // namespace
}  // namespace quillane
