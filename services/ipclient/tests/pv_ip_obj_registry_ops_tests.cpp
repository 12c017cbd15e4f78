// Operations on the terminal's registry against the real agent, through
// the version-3 requests and the REGEDIT4 files of version 2.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/tests/terminal_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace reg = tolmira::registry;

// Runs PV_IP_Obj registry operations against a real agent started by the TerminalTest fixture,
// whose Start takes a protocol version, an OS kind and optionally a logged-on user. On version 3
// values are set, read and deleted by direct requests. On version 2 a text value is set by merging
// a generated REGEDIT4 file and values are read back from an export, with the server's temporary
// files under the base directory. To check or seed the terminal's registry directly, a test opens
// the fixture's disk as a RootInUse and calls the registry library. ReadText gives either the
// value read or the failing code in angle brackets, so one comparison checks both.
constexpr const wchar_t* kKey = L"HKEY_LOCAL_MACHINE\\Software\\Site";

// Reads into a zeroed buffer of kPivoTextChars. On success it returns the text up to the first
// null; otherwise the code, as in "<-5>" for a missing value. Types follow the Windows numbering:
// 1 REG_SZ, 2 REG_EXPAND_SZ, 3 REG_BINARY, 4 REG_DWORD, 7 REG_MULTI_SZ.
std::wstring ReadText(PV_IP_Obj& object, const wchar_t* key, const wchar_t* name, int type = 1) {
  wchar_t value[kPivoTextChars] = {};
  const int result = object.PivoGetRegVal(key, name, type, value, kPivoTextChars);
  return result == 0 ? std::wstring(value) : L"<" + std::to_wstring(result) + L">";
}

TEST_F(TerminalTest, Version3SetsAndReadsEveryType) {
  Start("3", "XP");
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"Text", 1, L"C:\\Program Files"), 0);
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"Path", 2, L"%SystemRoot%\\x"), 0);
  const std::uint32_t number = 0x1234ABCD;
  // A DWORD is passed by address as raw bytes, not as text.
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"Number", 4, &number), 0);
  // Each item ends in a null, and the literal's own terminator supplies the second null that ends
  // the list.
  const wchar_t list[] = L"one\0two\0";
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"List", 7, list), 0);

  EXPECT_EQ(ReadText(Object(), kKey, L"Text"), L"C:\\Program Files");
  EXPECT_EQ(ReadText(Object(), kKey, L"Path", 2), L"%SystemRoot%\\x");
  std::uint32_t read = 0;
  wchar_t buffer[kPivoTextChars] = {};
  EXPECT_EQ(Object().PivoGetRegVal(kKey, L"Number", 4, buffer, kPivoTextChars), 0);
  // A DWORD read lands in the wide-char buffer as its four raw bytes, so memcpy copies it out
  // rather than parsing text.
  std::memcpy(&read, buffer, sizeof read);
  EXPECT_EQ(read, number);
  EXPECT_EQ(Object().PivoGetRegVal(kKey, L"List", 7, buffer, kPivoTextChars), 0);
  // Comparing eight characters covers the embedded nulls; a wstring built from the bare buffer
  // would stop at the first one.
  EXPECT_EQ(std::wstring(buffer, 8), std::wstring(L"one\0two\0", 8));
  // Reading a text value as type 4 gives -8, because the stored type does not match.
  EXPECT_EQ(Object().PivoGetRegVal(kKey, L"Text", 4, buffer, kPivoTextChars), -8) << "the type differs";

  // An empty value name gives -1.
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"", 1, L"x"), -1);
  // Setting type 3 is not accepted and gives -2.
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"Bin", 3, L"x"), -2);
  const std::wstring big(300, L'x');
  const std::wstring bigList = big + L'\0' + big + L'\0';
  // Two 300-character items with their nulls make 602 characters, and the setter gives -3 for this
  // list.
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"Big", 7, bigList.c_str()), -3);

  // Values, keys and branches go again.
  EXPECT_EQ(Object().PivoDeleteRegVal(L"HKEY_LOCAL_MACHINE\\Software\\Site\\Text"), 0);
  // Once the value is deleted, a read gives -5.
  EXPECT_EQ(ReadText(Object(), kKey, L"Text"), L"<-5>");
  // An unknown root key name gives 1.
  EXPECT_EQ(Object().PivoDeleteRegVal(L"HKEY_NOWHERE\\Site\\Text"), 1);
  EXPECT_EQ(Object().PivoSetRegVal(L"HKEY_LOCAL_MACHINE\\Software\\Site\\Sub", L"v", 1, L"1"), 0);
  // PivoDeleteRegKey leaves a key that still has the Sub subkey; PivoDeleteRegBranch removes the
  // whole tree, after which Path is gone as well.
  EXPECT_NE(Object().PivoDeleteRegKey(kKey), 0) << "a key with subkeys stays";
  EXPECT_EQ(Object().PivoDeleteRegBranch(kKey), 0);
  EXPECT_EQ(ReadText(Object(), kKey, L"Path", 2), L"<-5>");
}

TEST_F(TerminalTest, VersionTwoSetsTextThroughAMergeAndReadsThroughAnExport) {
  // SetBaseDirectory returns 1 on success; the server keeps its version-2 temporary files under
  // this directory, in swrep/temp, as checked at the end.
  ASSERT_EQ(SetBaseDirectory((m_root.path() / "base").wstring().c_str()), 1);
  Start("2", "NT");
  // Backslashes and quotes in the value must survive the trip into the REGEDIT4 file and back out
  // through the export.
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"Text", 1, L"C:\\Program Files\\\"quoted\""), 0);
  EXPECT_EQ(ReadText(Object(), kKey, L"Text"), L"C:\\Program Files\\\"quoted\"");
  // Only texts go through a REGEDIT4 file; nothing else is written.
  const std::uint32_t number = 26;
  // On version 2 only text can be set; a DWORD gives -8.
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"Number", 4, &number), -8);
  // A value whose quotes and CR-LF would add a second entry to the merge file is rejected with -1.
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"Evil", 1, L"x\"\r\n\"Other\"=\"y"), -1);
  // A DWORD from the export: "dword:0000001a" (the agent keeps its registry
  // under its own root).
  {
    tolmira::testing::RootInUse terminal(Disk());
    // The DWORD is written straight into the terminal's registry under the agent's root, so only
    // the read path through the export is tested.
    ASSERT_EQ(reg::write_dword(reg::HKEY_LOCAL_MACHINE, L"Software\\Site", L"Number", 26), ERROR_SUCCESS);
  }
  wchar_t buffer[kPivoTextChars] = {};
  // On version 2 the DWORD is parsed from the export's dword line and delivered as four raw bytes,
  // as on version 3.
  EXPECT_EQ(Object().PivoGetRegVal(kKey, L"Number", 4, buffer, kPivoTextChars), 0);
  std::uint32_t read = 0;
  std::memcpy(&read, buffer, sizeof read);
  EXPECT_EQ(read, 26u);
  // At least one of the agent's merge.reg and export.reg must be gone from the terminal's disk.
  EXPECT_FALSE(fs::exists(Disk() / "merge.reg") && fs::exists(Disk() / "export.reg"));
  // The temporary files of the server are gone.
  EXPECT_TRUE(fs::is_empty(m_root.path() / "base" / "swrep" / "temp"));
}

TEST_F(TerminalTest, RegistryFilesBetweenServerAndTerminal) {
  Start("2", "NT");
  // A REGEDIT4 file on the server side, with CR-LF line ends, to be sent and merged into the
  // terminal.
  WriteFile(ServerFolder() / "site.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Site]\r\n\"Name\"=\"merged\"\r\n");
  EXPECT_EQ(Object().PivoSendAndMergeReg((ServerFolder() / "site.reg").wstring().c_str(), 0), 0);
  EXPECT_EQ(ReadText(Object(), kKey, L"Name"), L"merged");
  // A missing local file gives 1.
  EXPECT_EQ(Object().PivoSendAndMergeReg((ServerFolder() / "missing.reg").wstring().c_str(), 0), 1);
  WriteFile(ServerFolder() / "bad.reg", "not a registry file\r\n");
  // Content without the REGEDIT4 header gives 2.
  EXPECT_EQ(Object().PivoSendAndMergeReg((ServerFolder() / "bad.reg").wstring().c_str(), 0), 2);

  const fs::path exported = ServerFolder() / "exported.reg";
  // The export is written to the given server path.
  EXPECT_EQ(Object().PivoExportAndGetReg(kKey, exported.wstring().c_str()), 0);
  EXPECT_NE(ReadFile(exported).find("\"Name\"=\"merged\""), std::string::npos);
  // The agent's own export.reg is not left on the terminal.
  EXPECT_FALSE(fs::exists(Disk() / "export.reg"));
  // A key that does not exist gives ERROR_FILE_NOT_FOUND, a Windows error code rather than one of
  // the small codes.
  EXPECT_EQ(Object().PivoExportAndGetReg(L"HKEY_LOCAL_MACHINE\\Software\\Missing", exported.wstring().c_str()),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(TerminalTest, UserBranchesBelongToTheLoggedOnUser) {
  // The third argument of Start logs Operator on to the terminal.
  Start("2", "XP", "Operator");
  const wchar_t* userKey = L"HKEY_CURRENT_USER\\Software\\Site";
  WriteFile(ServerFolder() / "user.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Site]\r\n\"Color\"=\"blue\"\r\n");
  WriteFile(ServerFolder() / "machine.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Site]\r\n\"C\"=\"x\"\r\n");
  const std::wstring userFile = (ServerFolder() / "user.reg").wstring();
  // The lower-case "operator" matches the logged-on Operator, so user names are compared without
  // regard to case.
  EXPECT_EQ(Object().PivoSendAndMergeUserReg(userFile.c_str(), L"operator", 0), 0);
  EXPECT_EQ(ReadText(Object(), userKey, L"Color"), L"blue");
  // A user other than the logged-on one gives 2.
  EXPECT_EQ(Object().PivoSendAndMergeUserReg(userFile.c_str(), L"someone", 0), 2);
  // A user merge of a file that writes under HKEY_LOCAL_MACHINE gives 4.
  EXPECT_EQ(Object().PivoSendAndMergeUserReg((ServerFolder() / "machine.reg").wstring().c_str(), L"operator", 0), 4);
  // A missing file gives -1 here, not the 1 that PivoSendAndMergeReg returns.
  EXPECT_EQ(Object().PivoSendAndMergeUserReg((ServerFolder() / "none.reg").wstring().c_str(), L"operator", 0), -1);

  const fs::path exported = ServerFolder() / "user-export.reg";
  EXPECT_EQ(Object().PivoExportAndGetUserReg(userKey, exported.wstring().c_str(), L"Operator"), 0);
  EXPECT_NE(ReadFile(exported).find("\"Color\"=\"blue\""), std::string::npos);
  // Exporting a machine key through the user call also gives 4.
  EXPECT_EQ(Object().PivoExportAndGetUserReg(kKey, exported.wstring().c_str(), L"Operator"), 4);

  // Deleting a user value as the wrong user gives 2, as for the merge.
  EXPECT_EQ(Object().PivoDeleteUserVal(L"HKEY_CURRENT_USER\\Software\\Site\\Color", L"someone"), 2);
  EXPECT_EQ(Object().PivoDeleteUserVal(L"HKEY_CURRENT_USER\\Software\\Site\\Color", L"operator"), 0);
  // PivoDeleteUserBranch has its own codes: -400 for a key outside HKEY_CURRENT_USER.
  EXPECT_EQ(Object().PivoDeleteUserBranch(kKey, L"operator"), -400);
  // -200 for a user who is not logged on.
  EXPECT_EQ(Object().PivoDeleteUserBranch(userKey, L"nobody"), -200);
  EXPECT_EQ(Object().PivoDeleteUserBranch(userKey, L"operator"), 0);
}

TEST_F(TerminalTest, ClientInfoSetsTheNineValues) {
  Start("3", "XP");
  wchar_t message[64] = {};
  // Six quoted fields. The first becomes both the computer name and the host name, and the third
  // becomes the SNMP sysLocation. The sixth, c3, lands under Custom as value "3", and a flag
  // records that the name changed.
  EXPECT_EQ(Object().PivoSetClientInfo(L"\"TERM7\" \"Ops\" \"Hall 2\" \"c1\" \"c2\" \"c3\"", L"C:\\rep\\job.scr",
                                       message, 64),
            0);
  EXPECT_EQ(ReadText(Object(), L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                     L"ComputerName"),
            L"TERM7");
  EXPECT_EQ(ReadText(Object(), L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters",
                     L"HostName"),
            L"TERM7");
  EXPECT_EQ(ReadText(Object(), L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kavrin Technologies\\Tolmira 2.0",
                     L"ComputerNameChanged"),
            L"TRUE");
  const wchar_t* snmp = L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\RFC1156Agent";
  EXPECT_EQ(ReadText(Object(), snmp, L"sysLocation"), L"Hall 2");
  EXPECT_EQ(ReadText(Object(), L"HKEY_LOCAL_MACHINE\\Software\\KNT\\Custom", L"3"), L"c3");

  // Fewer than six fields give -3, and the message is written into the caller's buffer.
  EXPECT_EQ(Object().PivoSetClientInfo(L"\"TERM7\" \"Ops\"", L"C:\\rep\\job.scr", message, 64), -3);
  EXPECT_STREQ(message, L"Error parsing parameters");
  // A null info string gives -2.
  EXPECT_EQ(Object().PivoSetClientInfo(nullptr, L"C:\\rep\\job.scr", message, 64), -2);
}

TEST_F(TerminalTest, ClientInfoNeedsAWindowsTerminal) {
  // A CE-kind terminal: client info is refused with -3 and its own message.
  Start("3", "CE");
  wchar_t message[64] = {};
  EXPECT_EQ(Object().PivoSetClientInfo(L"\"a\" \"b\" \"c\" \"d\" \"e\" \"f\"", L"C:\\rep\\job.scr", message, 64), -3);
  EXPECT_STREQ(message, L"SC does not support client's OS");
  const std::uint32_t number = 1;
  // On the same terminal, setting a DWORD gives -6.
  EXPECT_EQ(Object().PivoSetRegVal(kKey, L"v", 4, &number), -6);
}

TEST_F(TerminalTest, ImageVersionInBothVersions) {
  wchar_t image[64] = {};
  // With no base directory set, the call gives -2 even on an object that was never connected.
  EXPECT_EQ(PV_IP_Obj().PivoGetImage(image, 64), -2) << "no base directory";
  ASSERT_EQ(SetBaseDirectory((m_root.path() / "base").wstring().c_str()), 1);
  // Both protocol versions use the same disk. Each pass therefore writes the registry values again
  // and resets the object and agent at its end.
  for (const char* version : {"3", "2"}) {
    SCOPED_TRACE(version);
    {
      tolmira::testing::RootInUse terminal(Disk());
      ASSERT_EQ(reg::write_string(reg::HKEY_LOCAL_MACHINE, L"Software\\KNT", L"Version", L"4.2"), ERROR_SUCCESS);
      ASSERT_EQ(reg::write_string(reg::HKEY_LOCAL_MACHINE, L"Software\\KNT", L"Build", L"b17"), ERROR_SUCCESS);
    }
    Start(version, "NT");
    EXPECT_EQ(Object().PivoGetImage(image, 64), 0);
    // The image text is the Version value followed directly by Build.
    EXPECT_STREQ(image, L"4.2b17");
    // Without the registry values the image file answers.
    {
      tolmira::testing::RootInUse terminal(Disk());
      ASSERT_EQ(reg::Key(reg::HKEY_LOCAL_MACHINE).delete_tree(L"Software\\KNT"), ERROR_SUCCESS);
    }
    // With the KNT key deleted, the NUMBER entry of the [Version] section in IMAGE.VER on the
    // terminal's disk is used instead.
    WriteFile(Disk() / "IMAGE.VER", "[Version]\r\nNUMBER=NT-2003\r\n");
    EXPECT_EQ(Object().PivoGetImage(image, 64), 0);
    EXPECT_STREQ(image, L"NT-2003");
    fs::remove(Disk() / "IMAGE.VER");
    // With neither source, the call gives -4.
    EXPECT_EQ(Object().PivoGetImage(image, 64), -4);
    // Dropping the object and agent lets the next pass Start afresh.
    m_object.reset();
    m_agent.reset();
  }
}

}  // namespace
