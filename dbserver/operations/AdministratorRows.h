#pragma once
// Which PERMISS rows are the console's administrators: any ADMIN but 0 (a
// true stored as -1, as some programs write it, among them). The count of
// administrators and the lock taken before it select the rows by this one
// condition, so that the lock holds every row the count counts.
#include <string_view>

inline constexpr std::wstring_view kAdministratorRows = L"admin <> 0";
