#include "services/pxeproxy/lookup_connection.h"

#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"

LookupConnection::~LookupConnection() { Close(); }

bool LookupConnection::Open(tag_DBINFO& info) {
  Close();
  handle_ = DB_OpenDatabase(&info);
  if (handle_ != 0) LogMessage(LogLevel::detail, L"Database opened for pxe lookups");
  return handle_ != 0;
}

void LookupConnection::Close() {
  if (handle_ == 0) return;
  if (DB_CloseDatabase(handle_)) {
    LogMessage(LogLevel::detail, L"Database closed for pxe lookups");
  } else {
    LogMessage(LogLevel::always, L"Failed to close database for pxe lookups");
  }
  handle_ = 0;
}
