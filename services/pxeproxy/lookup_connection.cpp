#include "services/pxeproxy/lookup_connection.h"

#include <string_view>
#include <utility>

#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"

LookupConnection::~LookupConnection() { Close(); }

LookupConnection& LookupConnection::operator=(LookupConnection&& other) noexcept {
  if (this == &other) return *this;
  Close();
  handle_ = std::exchange(other.handle_, 0);
  opened_ = other.opened_;
  return *this;
}

bool LookupConnection::Open(tag_DBINFO& info) {
  Close();
  handle_ = DB_OpenDatabase(&info);
  opened_ = info;
  if (handle_ == 0) return false;
  LogMessage(LogLevel::detail, L"Database opened for pxe lookups");
  // A terminal waits for the answer that follows a lookup's writes: they
  // need not wait for the disk (a crash may lose the last of them, as it may
  // the attempt counters).
  if (!DB_CommitWithoutWaitingForDisk(handle_)) {
    LogMessage(LogLevel::warning, L"The pxe lookups' commits wait for the disk: %s", DB_GetLastError());
  }
  // Each answer reads a few rows by their keys, thousands of times a second.
  if (!DB_PlanForSmallFrequentReads(handle_)) {
    LogMessage(LogLevel::warning, L"The pxe lookups are planned as other statements are: %s", DB_GetLastError());
  }
  return true;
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
