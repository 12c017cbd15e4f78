// The library's own routines on the server: the wait of delegated
// transfers, the clock record, temporary files, directory trees and quoted
// INI reads.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/file_delegation.h"
#include "services/ipclient/remote/local_tree.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/remote/quoted_profile.h"
#include "services/ipclient/remote/system_time.h"
#include "services/ipclient/remote/temporary_files.h"
#include "services/ipclient/tests/terminal_fixture.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace reg = tolmira::registry;

// With no registry value, FileDelegationSeconds gives 240. Once FTPTimeout is written under the
// service root key, it gives that value.
TEST(FileDelegation, WaitGrowsWithTheFile) {
  tolmira::testing::TempRoot root;
  EXPECT_EQ(FileDelegationSeconds(), 240) << "no setting";
  struct Case {
    std::optional<std::uint64_t> bytes;
    int seconds;
  };
  // With no size, or zero bytes, SendFileDelegationSeconds keeps the base. From 1 to 1023 bytes it
  // adds 20, 10240 bytes adds 40, and 1 << 20 = 1048576 bytes gives 2308, which is 2068 over the
  // base of 240.
  const Case cases[] = {{std::nullopt, 240}, {0, 240}, {1, 260}, {1023, 260}, {10240, 280}, {1 << 20, 2308}};
  for (const Case& c : cases) EXPECT_EQ(SendFileDelegationSeconds(240, c.bytes), c.seconds);
  ASSERT_EQ(reg::write_dword(reg::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, L"FTPTimeout", 60), ERROR_SUCCESS);
  EXPECT_EQ(FileDelegationSeconds(), 60);
}

// The share's server and name are stripped from the front of a path, matched without regard to
// case or slash direction, with or without the leading double backslash. A path that only shares a
// prefix, names another server, equals the share, or meets an empty share comes back unchanged.
TEST(FileDelegation, ARepositoryFileIsNamedOnTheFtpServerFromTheShareDown) {
  struct Case {
    const wchar_t* path;
    const wchar_t* share;
    const wchar_t* onFtpServer;
  };
  const Case cases[] = {
      // As a script leaves a path into the share: its backslashes gone.
      {L"vm\\MASTER\\diagnostics\\1.txt", L"\\\\vm\\MASTER", L"diagnostics\\1.txt"},
      {L"\\\\vm\\MASTER\\1.txt", L"\\\\vm\\MASTER", L"1.txt"},
      {L"VM/master/a b.txt", L"\\\\vm\\MASTER", L"a b.txt"},
      // Already relative to the repository, or not in its share.
      {L"Pkg1\\hello.txt", L"\\\\vm\\MASTER", L"Pkg1\\hello.txt"},
      {L"vm\\MASTERS\\1.txt", L"\\\\vm\\MASTER", L"vm\\MASTERS\\1.txt"},
      {L"other\\MASTER\\1.txt", L"\\\\vm\\MASTER", L"other\\MASTER\\1.txt"},
      {L"vm\\MASTER", L"\\\\vm\\MASTER", L"vm\\MASTER"},
      {L"vm\\MASTER\\1.txt", L"", L"vm\\MASTER\\1.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FtpPathOfRepositoryFile(c.path, c.share), c.onFtpServer) << tolmira::text::narrow(c.path);
  }
}

// The record holds eight little-endian 16-bit fields: year, month, day of week, day, hour, minute,
// second and millisecond. The day-of-week field counts from Sunday as 0, so Tuesday is 2.
TEST(SystemTime, UtcRecordFields) {
  using namespace std::chrono;
  // Tuesday 2024-02-27 13:45:07.250 UTC.
  const auto when = sys_days{year{2024} / 2 / 27} + hours{13} + minutes{45} + seconds{7} + milliseconds{250};
  const SystemTimeRecord record = UtcSystemTime(when);
  const std::uint16_t expected[8] = {2024, 2, 2, 27, 13, 45, 7, 250};
  // Each field is rebuilt from its low byte at 2*i and its high byte at 2*i+1. For example, 2024
  // is 0x07E8, stored as 0xE8 then 0x07.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(record[2 * i] | (record[2 * i + 1] << 8), expected[i]) << i;
}

// Before SetBaseDirectory, no temporary file can be made. After it, each call creates a distinct,
// existing file in swrep/temp under the base, with the extension it was given.
TEST(TemporaryFiles, UniqueFilesUnderTheBaseDirectory) {
  tolmira::testing::TempRoot root;
  EXPECT_FALSE(CreateTemporaryFile(L"reg")) << "no base directory";
  ASSERT_EQ(SetBaseDirectory((root.path() / "base").wstring().c_str()), 1);
  const auto first = CreateTemporaryFile(L"reg");
  const auto second = CreateTemporaryFile(L"ini");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(fs::path(*first).parent_path(), root.path() / "base" / "swrep" / "temp");
  EXPECT_EQ(fs::path(*first).extension(), ".reg");
  EXPECT_EQ(fs::path(*second).extension(), ".ini");
  EXPECT_TRUE(fs::exists(*first));
}

TEST(LocalTrees, DeleteAndCopyOnTheServer) {
  tolmira::testing::TempRoot root;
  const fs::path source = root.path() / "src";
  WriteFile(source / "a.txt", "a");
  WriteFile(source / "sub" / "b.txt", "b");
  WriteFile(source / "sub" / "deeper" / "c.txt", "c");
  // The read-only file must still be copied, and the delete must still remove it.
  fs::permissions(source / "sub" / "b.txt", fs::perms::owner_read);
  fs::create_directories(root.path() / "outside");
  WriteFile(root.path() / "outside" / "keep.txt", "keep");
  // This directory link inside the source points at a folder outside it. The copy must not create
  // the link, and the delete must leave keep.txt in place.
  fs::create_directory_symlink(root.path() / "outside", source / "link");

  PV_IP_Obj object;
  const fs::path copy = root.path() / "copies" / "one" / "two";
  // The destination's parent folders copies/one do not exist yet. A return of 0 means the copy
  // made them and filled the tree.
  EXPECT_EQ(object.PivoLocalXCopy(source.wstring().c_str(), copy.wstring().c_str()), 0);
  EXPECT_EQ(ReadFile(copy / "sub" / "deeper" / "c.txt"), "c");
  EXPECT_EQ(ReadFile(copy / "sub" / "b.txt"), "b");
  EXPECT_FALSE(fs::exists(copy / "link")) << "links are not followed";
  // Here the destination is an existing subfolder of the source.
  EXPECT_EQ(object.PivoLocalXCopy(source.wstring().c_str(), (source / "sub").wstring().c_str()), 3)
      << "a copy into the source itself is refused";

  EXPECT_EQ(object.PivoLocalDelTree(source.wstring().c_str()), 0);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(ReadFile(root.path() / "outside" / "keep.txt"), "keep");
  // RemoveDirTree returns 0 both for an existing tree and for a path that does not exist.
  EXPECT_EQ(RemoveDirTree((root.path() / "copies").wstring()), 0);
  EXPECT_EQ(RemoveDirTree((root.path() / "absent").wstring()), 0);
}

// The key is passed with its quotes, as a regedit export writes it, and the value comes back
// without them. For "b"17" the value ends at the first closing quote, which gives b. A missing key
// gives an empty string.
TEST(QuotedProfile, ExportedValuesLoseTheirQuotes) {
  tolmira::testing::TempRoot root;
  const fs::path file = root.path() / "export.ini";
  WriteFile(file, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\KNT]\r\n\"Version\"=\"4.2\"\r\n"
                  "\"Build\"=\"b\"17\"\r\n");
  const std::wstring section = L"HKEY_LOCAL_MACHINE\\Software\\KNT";
  EXPECT_EQ(ReadQuotedProfileString(file.wstring(), section, L"\"Version\""), L"4.2");
  EXPECT_EQ(ReadQuotedProfileString(file.wstring(), section, L"\"Build\""), L"b");
  EXPECT_EQ(ReadQuotedProfileString(file.wstring(), section, L"\"Missing\""), L"");
}

}  // namespace
