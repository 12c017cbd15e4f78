// The service host as the service starter runs it (netsvc, the database
// set-up wizard's restart): its log lines are appended to log/tolmira.log
// of the root, a file that is set aside once it has reached its bound
// while the host runs, so that it never grows without end.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/service_config_names.h"
#include "platform/service/service_process.h"
#include "services/host/service_log_echo.h"
#include "services/host/tests/host_fixture.h"
#include "testing/process/eventually.h"

namespace {

namespace fs = std::filesystem;
namespace svc = tolmira::service;

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class StartedHostLogTest : public HostRegistryTest {
 protected:
  void SetUp() override {
    HostRegistryTest::SetUp();
    // No service of its own, so that the host writes only its start lines.
    for (const wchar_t* subkey :
         {config_names::kProxySubkey, config_names::kTftpSubkey, config_names::kClientCommsSubkey}) {
      SetHostValue(subkey, L"enabled", L"FALSE");
    }
    ASSERT_TRUE(RegisterHostService());
    // The started host takes the test's environment; it has no display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }

  void TearDown() override {
    if (svc::running_process(L"Tolmira")) {
      EXPECT_EQ(svc::stop_service(L"Tolmira"), ERROR_SUCCESS);
    }
  }

  fs::path Log() const { return m_root.path() / "log" / "tolmira.log"; }
};

// A log one byte short of its bound, of another owner and group with a mode
// of its own: the host's first line passes the bound, the file is set aside
// as tolmira.log.1 and the next lines go to a fresh tolmira.log, which keeps
// the owner, group and mode of the file it follows.
TEST_F(StartedHostLogTest, TheLogIsSetAsideAtItsBoundAndTheNextLineGoesToAFreshOne) {
  fs::create_directories(Log().parent_path());
  const std::string earlier = "a line of an earlier run\n";
  std::ofstream(Log()) << earlier;
  fs::resize_file(Log(), kStandardErrorFileLimit - 1);
  uid_t owner = ::geteuid();
  gid_t ownerGroup = ::getegid();
  if (owner == 0) {
    // As root the file is given to others, as a root set up before may hold it.
    const passwd* nobody = ::getpwnam("nobody");
    const struct group* adm = ::getgrnam("adm");
    if (nobody != nullptr) owner = nobody->pw_uid;
    if (adm != nullptr) ownerGroup = adm->gr_gid;
    ASSERT_EQ(::chown(Log().c_str(), owner, ownerGroup), 0);
  }
  ASSERT_EQ(::chmod(Log().c_str(), 0640), 0);

  ASSERT_EQ(svc::start_service(L"Tolmira"), ERROR_SUCCESS);
  // The host says each of its services is off; the last of those lines has come.
  const std::string lastStartLine = "| Client Communications Disabled\n";
  const bool written = tolmira::testing::Eventually(
      [&] { return (FileText(fs::path(Log()).concat(".1")) + FileText(Log())).find(lastStartLine) != std::string::npos; },
      std::chrono::seconds(60), std::chrono::milliseconds(100));
  EXPECT_EQ(svc::stop_service(L"Tolmira"), ERROR_SUCCESS);
  ASSERT_TRUE(written) << FileText(Log()).substr(0, 4096);

  const fs::path setAside = fs::path(Log()).concat(".1");
  ASSERT_TRUE(fs::exists(setAside)) << "the log was not set aside at its bound";
  EXPECT_EQ(FileText(setAside).rfind(earlier, 0), 0u) << "the earlier lines are kept in the file set aside";
  EXPECT_GE(fs::file_size(setAside), kStandardErrorFileLimit);
  const std::string fresh = FileText(Log());
  EXPECT_LT(fresh.size(), kStandardErrorFileLimit);
  EXPECT_NE(fresh.find(lastStartLine), std::string::npos) << fresh;
  EXPECT_EQ(fresh.find('\0'), std::string::npos) << "the fresh file holds lines only";

  struct stat status {};
  ASSERT_EQ(::stat(Log().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, owner);
  EXPECT_EQ(status.st_gid, ownerGroup);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

}  // namespace
