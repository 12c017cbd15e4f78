#include "services/comms/tests/com_service_fixture.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <fstream>

#include "common/password_scrambler.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/comms/Tremick.h"

namespace fs = std::filesystem;

fs::path BaseFolder(const tolmira::testing::TempRoot& root) { return root.path() / "drives" / "c" / "Tolmira"; }

void WriteDbIni(const tolmira::testing::TempRoot& root, const std::string& lines) {
  fs::create_directories(BaseFolder(root));
  std::ofstream(BaseFolder(root) / "db.ini") << "[Database]\n" << lines;
}

RunningService::RunningService(tolmira::window::HWND host, const tolmira::net::testing::NetworkNamespace* inside) {
  const std::string netns = inside != nullptr ? inside->name() : std::string();
  m_exit = std::async(std::launch::async, [host, netns]() -> unsigned {
    if (!netns.empty()) {
      const int fd = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
      const bool entered = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
      if (fd >= 0) ::close(fd);
      if (!entered) {
        ADD_FAILURE() << "cannot enter network namespace " << netns;
        return ~0u;
      }
    }
    return com_service(host);
  });
}

RunningService::~RunningService() {
  if (m_exit.valid()) Stop();
}

unsigned RunningService::Stop() {
  EXPECT_EQ(SignalExit(), 0);
  return m_exit.get();
}

void ComServiceTest::SetUp() {
  CommsDbTest::SetUp();
  if (HasFatalFailure()) return;
  SetServiceString(L"BaseDir", L"C:\\Tolmira");
  const tag_DBINFO record = ConnectionRecord();
  WriteDbIni(root, std::string("type=") + (engine() == tolmira::odbc::Engine::sqlite ? "SQLITE" : "POSTGRESQL") +
                       "\npath=" + tolmira::text::narrow(record.server) + "\n");
  if (record.user[0] != L'\0') SetServiceString(L"Database User", record.user);
  SetServiceString(L"Database Password", ScramblePassword(record.password));
  UseFreeServicePorts();
  fs::create_directories(root.path() / "shares" / "rep");
  InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"DOM\\admin", L"secret");
  Execute(L"UPDATE PARAMTR SET POLLINTR = 50, POLLINTP = 100");
  // Opened before the service starts: the PostgreSQL driver's connect is
  // not safe to run on two threads at once.
  commandDb = OpenHandle();
}

void ComServiceTest::Command(const wchar_t* mac, const wchar_t* action) {
  tag_RTPENDINFO command;
  tolmira::text::copy_bounded(command.CLMACADD, mac);
  tolmira::text::copy_bounded(command.ACTION, action);
  ASSERT_NE(DB_SetCommand(commandDb, &command), 0);
}
