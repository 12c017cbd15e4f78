/*
 * Copies the shared service login into a connection record, cutting each value to its fixed field.
 * A missing password is copied as empty, and the local password copy is zeroed before it is freed.
 */
#include "console/scope/open/DatabaseLogin.h"

#include <algorithm>

#include "platform/text/bounded_copy.h"
#include "services/common/service_database_login.h"

void ApplySharedDatabaseLogin(DBCONNECTINFO& info) {
  tolmira::text::copy_bounded(info.szUser, std::wstring_view(ServiceDatabaseUser()));
  std::wstring password = ServiceDatabasePassword().value_or(L"");
  tolmira::text::copy_bounded(info.szPassword, std::wstring_view(password));
  std::fill(password.begin(), password.end(), L'\0');
}
