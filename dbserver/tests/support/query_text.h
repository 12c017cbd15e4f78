#pragma once
// Test helper: one stored text, read straight from the database.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/connection.h"

namespace gorvantrel::testing {

// The first column of the first row; nullopt for NULL or for no row.
std::optional<std::wstring> QueryText(tolmira::odbc::Connection& sql, std::wstring_view statement,
                                      const std::vector<tolmira::odbc::Value>& parameters = {});

}  // namespace gorvantrel::testing
