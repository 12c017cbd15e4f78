#include "services/comms/tests/com_service_fixture.h"

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/comms/Tremick.h"

namespace fs = std::filesystem;

void ComServiceTest::SetUp() {
  CommsDbTest::SetUp();
  if (HasFatalFailure()) return;
  const tag_DBINFO record = ConnectionRecord();
  PrepareServiceStart(root, engine(), record.server, record.user, record.password);
  fs::create_directories(root.path() / "shares" / "rep");
  InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"DOM\\admin", L"secret");
  Execute(L"UPDATE PARAMTR SET POLLINTR = 50, POLLINTP = 100");
  // Opened before the service starts: the PostgreSQL driver's connect is
  // not safe to run on two threads at once.
  commandDb = OpenHandle();
}

void ComServiceTest::Command(const wchar_t* mac, const wchar_t* action, const wchar_t* arg1, const wchar_t* arg2) {
  tag_RTPENDINFO command;
  tolmira::text::copy_bounded(command.CLMACADD, mac);
  tolmira::text::copy_bounded(command.ACTION, action);
  tolmira::text::copy_bounded(command.ARG1, arg1);
  tolmira::text::copy_bounded(command.ARG2, arg2);
  ASSERT_NE(DB_SetCommand(commandDb, &command), 0);
}
