#pragma once
// Test helpers for the audit log: the LOG rows a test produced, the category
// flags of LOGOPTIONS, and a LOG table that refuses every write.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/connection.h"

namespace gorvantrel::testing {

// One LOG row as stored (NULL columns as nullopt).
struct LoggedRow {
  std::optional<std::wstring> mac;
  std::optional<std::wstring> package;
  std::optional<std::wstring> action;
  std::optional<std::wstring> user;
  std::optional<std::int32_t> errorCode;
  std::optional<std::wstring> errorText;
  std::optional<std::wstring> createTime;
};

// Every LOG row, oldest first.
std::vector<LoggedRow> LoggedRows(tolmira::odbc::Connection& sql);
// The ACTION of every LOG row, oldest first (NULL as an empty text).
std::vector<std::wstring> LoggedActions(tolmira::odbc::Connection& sql);

// The LOGOPTIONS flag columns, by category index (index 3 has none).
inline constexpr const wchar_t* kLogOptionColumns[] = {
    L"USERPERMISS", L"SUBNET",   L"CLNTMGRGRPS", nullptr,    L"LOGCONFIG", L"PARAMETERS", L"CLNTDISC", L"CLNTMANADD",
    L"CLNTDEL",     L"SWPKGREG", L"SWPKGSTAT",   L"SWCATSTAT", L"LOGARCH",  L"SCHEDUPD",   L"MODUPD",   L"UPDSTATUS",
};

// Sets every category flag of the LOGOPTIONS row (a fresh database has all on).
void SetAllLogOptions(tolmira::odbc::Connection& sql, bool on);
// Sets one category's flag; `category` must name one.
void SetLogOption(tolmira::odbc::Connection& sql, unsigned category, bool on);

// Moves the LOG table out of the way, so that every audit write fails while
// everything else works.
void BreakAuditLog(tolmira::odbc::Connection& sql);

}  // namespace gorvantrel::testing
