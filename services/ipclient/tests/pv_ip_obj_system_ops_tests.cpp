// Operations on the terminal's system, user, drives and network settings
// against the real agent.

#include <gtest/gtest.h>

#include <string>

#include "platform/base/win_types.h"
#include "platform/text/text.h"
#include "services/ipclient/tests/terminal_fixture.h"

namespace {

namespace fs = std::filesystem;

// The free-space query accepts the lowercase letter 'c' as well as 'C', and every query about Q, a
// drive this agent does not have, fails. Geometry and free space return 1 for it, while locking
// returns 2.
TEST_F(TerminalTest, DrivesAndMemory) {
  Start("3", "XP");
  int drives = 0;
  EXPECT_EQ(Object().PivoGetNumDrives(&drives), 0);
  EXPECT_EQ(drives, 1);
  int cylinders = 0;
  int sectors = 0;
  int heads = 0;
  EXPECT_EQ(Object().PivoGetDriveGeo(L'C', &cylinders, &sectors, &heads), 0);
  EXPECT_GT(cylinders, 0);
  EXPECT_EQ(sectors, 63);
  EXPECT_EQ(heads, 255);
  EXPECT_EQ(Object().PivoGetDriveGeo(L'Q', &cylinders, &sectors, &heads), 1);
  unsigned long kilobytes = 0;
  EXPECT_EQ(Object().PivoGetFreeDiskSpace(L'c', &kilobytes), 0);
  EXPECT_GT(kilobytes, 0u);
  EXPECT_EQ(Object().PivoGetFreeDiskSpace(L'Q', &kilobytes), 1);
  unsigned long ram = 0;
  EXPECT_EQ(Object().PivoGetRamSize(&ram), 0);
  // Dividing by 1024 makes the check pass only when PivoGetRamSize reports at least 1024. The
  // failure text reads that value as a megabyte, so the unit is kilobytes.
  EXPECT_GT(ram / 1024, 0u) << "at least a megabyte";
  EXPECT_EQ(Object().PivoLockDrive(L'C'), 0);
  EXPECT_EQ(Object().PivoUnLockDrive(L'C'), 0);
  EXPECT_EQ(Object().PivoLockDrive(L'Q'), 2);
}

TEST_F(TerminalTest, TheLoggedOnUser) {
  // The third argument of Start is the logged-on user. It sets both the name PivoGetUsername
  // returns and the user folder in the Application Data path.
  Start("3", "XP", "Operator");
  wchar_t name[kPivoTextChars] = {};
  EXPECT_EQ(Object().PivoGetUsername(name), 0);
  EXPECT_STREQ(name, L"Operator");
  wchar_t folder[260] = {};
  EXPECT_EQ(Object().PivoGetAppdataFolder(folder, 260), 0);
  EXPECT_STREQ(folder, L"C:\\Documents and Settings\\Operator\\Application Data");
  // With 3 and 5 as arguments the agent answers 0, which the failure text names as the user
  // choosing to continue.
  EXPECT_EQ(Object().PivoQueryUser(3, 5), 0) << "the user's answer: continue";
  EXPECT_EQ(Object().PivoLockoutUser(), 0);
  EXPECT_EQ(Object().PivoCancelLockout(), 0);
  EXPECT_EQ(Object().PivoImpersonate(L"Operator", L"secret"), 0);
  EXPECT_EQ(Object().PivoCancelImpersonate(), 0);
}

TEST_F(TerminalTest, NoOneLoggedOn) {
  // An empty user name means no one is logged on. PivoGetUsername then returns 1, and
  // PivoQueryUser returns -3 instead of a button.
  Start("3", "XP", "");
  wchar_t name[kPivoTextChars] = {};
  EXPECT_EQ(Object().PivoGetUsername(name), 1);
  EXPECT_EQ(Object().PivoQueryUser(0, 1), -3);
}

TEST_F(TerminalTest, ProgramsClockAndRestart) {
  Start("3", "NT");
  // The command runs with the agent's disk folder as its working directory, so ran.txt appears
  // under Disk(). The shell's echo writes a single trailing newline.
  EXPECT_EQ(Object().PivoExecOnClient(L"echo started > ran.txt"), 0);
  EXPECT_EQ(ReadFile(Disk() / "ran.txt"), "started\n");
  // PivoExecOnClient returns the command's exit status, so exit 3 yields 3.
  EXPECT_EQ(Object().PivoExecOnClient(L"exit 3"), 3);
  EXPECT_EQ(Object().PivoSetSystemTime(), 0);
  EXPECT_EQ(Object().PivoRebootTarget(false, true), 0);
  // The terminal restarts: its connection is gone.
  int drives = 0;
  // Any request after the reboot returns 2, the value this object gives once the connection has
  // closed.
  EXPECT_EQ(Object().PivoGetNumDrives(&drives), 2);
}

TEST_F(TerminalTest, ResetEndsTheConnectionToo) {
  Start("3", "NT");
  EXPECT_EQ(Object().PivoResetCPU(), 0);
  // The first reset is acknowledged with 0. The second finds no terminal to answer and returns 1.
  EXPECT_EQ(Object().PivoResetCPU(), 1) << "no reply";
}

TEST_F(TerminalTest, NetworkSettingsThereAndBack) {
  Start("2", "NT");
  // The settings file in the form the export writes (UTF-16LE).
  const std::wstring settings =
      L"DHCP Server: 10.0.0.1\r\nSubnet Mask: 255.255.255.0\r\nDNS Server 1: 10.0.0.2\r\n"
      L"DNS Server 2: \r\nWINS Server 1: 10.0.0.3\r\nWINS Server 2: 10.0.0.4\r\n";
  // The file is written as UTF-16LE bytes, the encoding the merge reads and the export writes.
  WriteFile(ServerFolder() / "net.txt", tolmira::text::to_utf16le_bytes(settings));
  EXPECT_EQ(Object().PivoSendAndMergeNetworkSettings((ServerFolder() / "net.txt").wstring().c_str()), 0);
  // Merging applies the settings without leaving a NETWORK.INI on the terminal's disk.
  EXPECT_FALSE(fs::exists(Disk() / "NETWORK.INI"));

  // The six buffers receive the six settings in the order of the file's lines. outs[3] is DNS
  // Server 2, which is empty in the file.
  wchar_t outs[6][kPivoTextChars] = {};
  EXPECT_EQ(Object().PivoGetNetwork(L"127.0.0.1", outs[0], outs[1], outs[2], outs[3], outs[4], outs[5]), 0);
  EXPECT_STREQ(outs[0], L"10.0.0.1");
  EXPECT_STREQ(outs[1], L"255.255.255.0");
  EXPECT_STREQ(outs[3], L"");
  EXPECT_STREQ(outs[5], L"10.0.0.4");

  const fs::path exported = ServerFolder() / "exported.txt";
  EXPECT_EQ(Object().PivoExportAndGetNetworkSettings(exported.wstring().c_str(), L"127.0.0.1"), 0);
  // The export reproduces the bytes the test merged, byte for byte, including the CRLF line ends
  // and the empty DNS Server 2 value.
  EXPECT_EQ(ReadFile(exported), tolmira::text::to_utf16le_bytes(settings));
  // An export into a folder that does not exist returns -2. A merge from a file that does not
  // exist returns -5.
  EXPECT_EQ(Object().PivoExportAndGetNetworkSettings((ServerFolder() / "no" / "x.txt").wstring().c_str(),
                                                     L"127.0.0.1"),
            -2);
  EXPECT_EQ(Object().PivoSendAndMergeNetworkSettings((ServerFolder() / "none.txt").wstring().c_str()), -5);
}

}  // namespace
