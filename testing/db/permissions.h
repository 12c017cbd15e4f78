#pragma once
// Test helper: rights for a PERMISS row that AddUser made.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/odbc/connection.h"

namespace gorvantrel::testing {

// Sets the named PERMISS flag columns ("SWMGR", "SUBNET", ...) of the user's
// row; throws std::invalid_argument for a name that is not a right.
void GrantRights(tolmira::odbc::Connection& sql, const std::wstring& user,
                 std::initializer_list<std::wstring_view> rights);

}  // namespace gorvantrel::testing
