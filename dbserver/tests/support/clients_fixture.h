#pragma once
// A small set of clients in groups, and what the tests of the client tree,
// the client views, the group types and the client changes share to prepare
// and look at rows.
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/connection.h"
#include "platform/odbc/statement/value.h"

namespace gorvantrel::testing {

// One CLIENTS row of the fixture; empty groups are stored as NULL.
struct SampleClient {
  const wchar_t* mac;
  const wchar_t* name;
  const wchar_t* group1;
  const wchar_t* group2;
  const wchar_t* group3;
};

// Six clients: a full path, paths that stop after two and after one level,
// another branch, and one without groups.
//   Alpha   North / Sales / Floor1      Delta   South / Support / Floor2
//   Bravo   North / Sales / -           Echo    -
//   Charlie North / -     / -           Golf    North / Sales / Floor1
inline constexpr SampleClient kSampleClients[] = {
    {L"0A0000000001", L"Alpha", L"North", L"Sales", L"Floor1"},
    {L"0A0000000002", L"Bravo", L"North", L"Sales", L""},
    {L"0A0000000003", L"Charlie", L"North", L"", L""},
    {L"0A0000000004", L"Delta", L"South", L"Support", L"Floor2"},
    {L"0A0000000005", L"Echo", L"", L"", L""},
    {L"0A0000000007", L"Golf", L"North", L"Sales", L"Floor1"},
};

// Inserts one client (OS "CE", IMAGE "Base", FLASHSZ 16, MEM 32, subnet
// 10.1.0.0, management type "Agent").
void InsertClient(tolmira::odbc::Connection& sql, const SampleClient& client);
void InsertSampleClients(tolmira::odbc::Connection& sql);

// Sets one right (a PERMISS flag column) of a user.
void GrantRight(tolmira::odbc::Connection& sql, const std::wstring& user, const wchar_t* column);

// The first column of the first row as text; nullopt for NULL or no row.
std::optional<std::wstring> QueryText(tolmira::odbc::Connection& sql, const std::wstring& statement,
                                      const std::vector<tolmira::odbc::Value>& parameters = {});

}  // namespace gorvantrel::testing
