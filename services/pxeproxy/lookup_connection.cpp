#include "services/pxeproxy/lookup_connection.h"

#include <string_view>

#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"

LookupConnection::~LookupConnection() { Close(); }

bool LookupConnection::Open(tag_DBINFO& info) {
  Close();
  handle_ = DB_OpenDatabase(&info);
  opened_ = info;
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

bool LookupConnection::OpenedWith(const tag_DBINFO& info) const {
  const auto same = [](const auto& a, const auto& b) { return std::wstring_view(a) == std::wstring_view(b); };
  return opened_.type == info.type && same(opened_.server, info.server) && same(opened_.user, info.user) &&
         same(opened_.password, info.password);
}
