#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/roots.h"
#include "platform/fs/paths/this_host.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"
#include "platform/fs/tests/test_files.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

std::wstring this_host_name() {
  char buffer[256] = {};
  gethostname(buffer, sizeof buffer - 1);
  const std::string full = buffer;
  return text::widen(full.substr(0, full.find('.')));
}

// The first IPv4 address of an interface that is up and not a loopback.
std::optional<std::wstring> outside_ipv4() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::wstring> found;
  for (const ifaddrs* ifa = list; ifa != nullptr && !found; ifa = ifa->ifa_next) {
    if (ifa->ifa_addr == nullptr || ifa->ifa_addr->sa_family != AF_INET) continue;
    if ((ifa->ifa_flags & IFF_UP) == 0 || (ifa->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr)->sin_addr, text, sizeof text);
    found = text::widen(text);
  }
  freeifaddrs(list);
  return found;
}

std::wstring replace_host(std::wstring text) {
  const std::wstring marker = L"{host}";
  if (const auto at = text.find(marker); at != std::wstring::npos) text.replace(at, marker.size(), this_host_name());
  return text;
}

enum class Under { Root, Nothing };

struct MapCase {
  const wchar_t* input;
  Under under;           // where the expected path lies
  const char* expected;  // empty for a refusal
  LONG error;
};

TEST(PathMap, MapsEachFormOfPath) {
  testing::TempRoot temp;
  const MapCase cases[] = {
      {L"C:\\dir\\f.txt", Under::Root, "drives/c/dir/f.txt", ERROR_SUCCESS},
      {L"d:/Dir/F", Under::Root, "drives/d/Dir/F", ERROR_SUCCESS},
      {L"C:", Under::Root, "drives/c", ERROR_SUCCESS},
      {L"E:rel\\x", Under::Root, "drives/e/rel/x", ERROR_SUCCESS},
      {L"\\top\\x", Under::Root, "drives/c/top/x", ERROR_SUCCESS},
      {L"\\\\{host}\\Rep\\pkg\\a.tsp", Under::Root, "shares/Rep/pkg/a.tsp", ERROR_SUCCESS},
      {L"\\\\LOCALHOST\\rep\\a", Under::Root, "shares/rep/a", ERROR_SUCCESS},
      {L"\\\\127.0.0.1\\rep", Under::Root, "shares/rep", ERROR_SUCCESS},
      {L"//localhost/rep/x", Under::Root, "shares/rep/x", ERROR_SUCCESS},
      {L"\\\\fileserver\\Rep\\x", Under::Root, "net/fileserver/Rep/x", ERROR_SUCCESS},
      {L"\\\\10.99.0.1\\s\\x", Under::Root, "net/10.99.0.1/s/x", ERROR_SUCCESS},
      {L"/etc/passwd", Under::Nothing, "/etc/passwd", ERROR_SUCCESS},
      {L"/a/../b", Under::Nothing, "/a/../b", ERROR_SUCCESS},
      {L"plain.ini", Under::Nothing, "plain.ini", ERROR_SUCCESS},
      {L"dir\\f", Under::Nothing, "dir/f", ERROR_SUCCESS},
      {L"C:\\a\\.\\b\\..\\c", Under::Root, "drives/c/a/c", ERROR_SUCCESS},
      {L"C:\\a\\..", Under::Root, "drives/c", ERROR_SUCCESS},
      {L"\\\\fs\\s\\a\\..\\b", Under::Root, "net/fs/s/b", ERROR_SUCCESS},
      {L"C:\\..\\x", Under::Root, "", ERROR_BAD_PATHNAME},
      {L"C:\\a\\..\\..\\drives\\d", Under::Root, "", ERROR_BAD_PATHNAME},
      {L"\\\\localhost\\rep\\..\\other\\x", Under::Root, "", ERROR_BAD_PATHNAME},
      {L"\\\\fs\\s\\..\\..\\shares\\x", Under::Root, "", ERROR_BAD_PATHNAME},
      {L"\\\\..\\shares\\x", Under::Root, "", ERROR_BAD_NETPATH},
      {L"\\\\fs\\..\\x", Under::Root, "", ERROR_BAD_NET_NAME},
      {L"\\\\fs", Under::Root, "", ERROR_BAD_NET_NAME},
      {L"\\\\", Under::Root, "", ERROR_BAD_NETPATH},
      {L"..\\x", Under::Root, "", ERROR_BAD_PATHNAME},
      {L"", Under::Root, "", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    const std::wstring input = replace_host(c.input);
    const auto mapped = map_path(input);
    ASSERT_EQ(mapped.error(), c.error) << text::narrow(input);
    if (c.error != ERROR_SUCCESS) continue;
    const stdfs::path want = c.under == Under::Root ? temp.path() / c.expected : stdfs::path(c.expected);
    EXPECT_EQ(*mapped, want) << text::narrow(input);
  }
}

TEST(PathMap, EmbeddedNulIsRefused) {
  testing::TempRoot temp;
  EXPECT_EQ(map_path(std::wstring(L"C:\\a\0b", 6)).error(), ERROR_INVALID_NAME);
}

TEST(PathMap, NativePathsAreNeverMapped) {
  testing::TempRoot temp;
  const stdfs::path native = "/tmp/with\\backslash";
  EXPECT_EQ(*map_path(native), native);
}

TEST(PathMap, MatchesExistingComponentsWithoutRegardToCase) {
  testing::TempRoot temp;
  fixture::write_bytes(temp.path() / "drives/c/Data/Sub/File.TXT", "x");
  fixture::write_bytes(temp.path() / "shares/Rep/Pkg.tsp", "x");
  const struct {
    const wchar_t* input;
    const char* expected;
  } cases[] = {
      {L"C:\\DATA\\sub\\file.txt", "drives/c/Data/Sub/File.TXT"},
      {L"C:\\data\\NewDir\\New.txt", "drives/c/Data/NewDir/New.txt"},
      {L"\\\\localhost\\REP\\PKG.TSP", "shares/Rep/Pkg.tsp"},
      {L"c:\\Data\\Sub\\..\\SUB\\file.txt", "drives/c/Data/Sub/File.TXT"},
      // Every folder spelled as it exists: only the last name is matched.
      {L"C:\\Data\\Sub\\FILE.txt", "drives/c/Data/Sub/File.TXT"},
      {L"C:\\Data\\Sub\\New.txt", "drives/c/Data/Sub/New.txt"},
      // A file where a folder is named: the name below it stays as given.
      {L"C:\\Data\\Sub\\File.TXT\\x", "drives/c/Data/Sub/File.TXT/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(*map_path(c.input), temp.path() / c.expected) << text::narrow(c.input);
  }
}

// A folder reached through a symbolic link keeps the link's name, whether
// the name below it is spelled as it exists or otherwise.
TEST(PathMap, KeepsTheNameOfALinkedFolder) {
  testing::TempRoot temp;
  fixture::write_bytes(temp.path() / "drives/c/Real/File.txt", "x");
  stdfs::create_directory_symlink(temp.path() / "drives/c/Real", temp.path() / "drives/c/Link");
  EXPECT_EQ(*map_path(L"C:\\Link\\File.txt"), temp.path() / "drives/c/Link/File.txt");
  EXPECT_EQ(*map_path(L"C:\\Link\\file.TXT"), temp.path() / "drives/c/Link/File.txt");
  EXPECT_EQ(*map_path(L"C:\\LINK\\file.TXT"), temp.path() / "drives/c/Link/File.txt");
}

TEST(PathMap, ExactCaseWinsOverOtherSpellings) {
  testing::TempRoot temp;
  fixture::write_bytes(temp.path() / "drives/c/a.txt", "lower");
  fixture::write_bytes(temp.path() / "drives/c/A.txt", "upper");
  EXPECT_EQ(*map_path(L"C:\\A.txt"), temp.path() / "drives/c/A.txt");
  EXPECT_EQ(*map_path(L"C:\\a.txt"), temp.path() / "drives/c/a.txt");
}

// The names of a folder looked at are kept between looks: each change made
// meanwhile, by this process or another, shows in the next look.
TEST(PathMap, SeesEveryChangeToAFolderBetweenLooks) {
  testing::TempRoot temp;
  const stdfs::path data = temp.path() / "drives/c/Data";
  fixture::write_bytes(data / "File.TXT", "x");
  const auto look = [] { return *map_path(L"C:\\data\\file.txt"); };
  EXPECT_EQ(look(), data / "File.TXT");

  stdfs::rename(data / "File.TXT", data / "other.txt");
  EXPECT_EQ(look(), data / "file.txt") << "a renamed entry no longer matches";
  fixture::write_bytes(data / "FILE.txt", "x");
  EXPECT_EQ(look(), data / "FILE.txt");
  stdfs::rename(data / "other.txt", data / "FILE.TXT");
  EXPECT_EQ(look(), data / "FILE.TXT") << "the first in byte order of two matches";
  stdfs::remove(data / "FILE.TXT");
  EXPECT_EQ(look(), data / "FILE.txt");

  // A look at more folders than are kept, then at the first again.
  for (int i = 0; i < 300; ++i) {
    fixture::write_bytes(temp.path() / ("drives/c/F" + std::to_string(i)) / "x", "x");
    EXPECT_EQ(*map_path(L"C:\\f" + std::to_wstring(i) + L"\\X"),
              temp.path() / ("drives/c/F" + std::to_string(i)) / "x");
  }
  stdfs::remove(data / "FILE.txt");
  EXPECT_EQ(look(), data / "file.txt");

  // The folder replaced by another of the same name.
  stdfs::remove_all(data);
  fixture::write_bytes(data / "fILE.txt", "x");
  EXPECT_EQ(look(), data / "fILE.txt");
  // A folder above it renamed, and another made where it was.
  stdfs::rename(temp.path() / "drives/c", temp.path() / "drives/old");
  fixture::write_bytes(data / "File.txt", "x");
  EXPECT_EQ(look(), data / "File.txt");

  // A child made by fork looks for itself, and its changes show here.
  const pid_t child = ::fork();
  if (child == 0) {
    const bool seen = look() == data / "File.txt";
    stdfs::rename(data / "File.txt", data / "FILE.TXT");
    ::_exit(seen && look() == data / "FILE.TXT" ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(look(), data / "FILE.TXT");
}

TEST(PathMap, MapsAVeryLongNameInLinearTime) {
  // Two hundred thousand components: joined one copy at a time, as a map in
  // quadratic time does, this takes hours and fails by the test's time
  // limit; in linear time it is a matter of milliseconds.
  testing::TempRoot temp;
  fixture::write_bytes(temp.path() / "drives/c/Deep/x", "x");
  constexpr std::size_t kComponents = 200000;
  std::wstring name = L"C:\\deep";
  std::string expected = "drives/c/Deep";
  for (std::size_t i = 0; i < kComponents; ++i) {
    name += L"\\a";
    expected += "/a";
  }
  EXPECT_EQ(*map_path(name), temp.path() / expected);
}

TEST(PathMap, RecognisesThisMachine) {
  EXPECT_TRUE(is_this_host(this_host_name()));
  EXPECT_TRUE(is_this_host(text::to_upper(this_host_name())));
  EXPECT_TRUE(is_this_host(L"LocalHost"));
  EXPECT_TRUE(is_this_host(L"127.0.0.1"));
  EXPECT_FALSE(is_this_host(L"fileserver"));
  // Host names are ASCII: the long s only case-maps to S.
  EXPECT_FALSE(is_this_host(L"localho\u017ft"));
  EXPECT_FALSE(is_this_host(L"LOCALHO\u017fT"));
  EXPECT_FALSE(is_this_host(L""));
  EXPECT_FALSE(is_this_host(L"192.0.2.77"));
}

TEST(PathMap, LocalIpv4AddressNamesThisMachine) {
  const auto address = outside_ipv4();
  if (!address) GTEST_SKIP() << "no interface with an outside IPv4 address";
  testing::TempRoot temp;
  EXPECT_EQ(*map_path(L"\\\\" + *address + L"\\rep\\x"), temp.path() / "shares/rep/x");
}

}  // namespace
}  // namespace tolmira::fs
