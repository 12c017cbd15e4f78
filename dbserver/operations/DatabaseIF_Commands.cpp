// Real-time commands: the console queues RTPEND rows for the services to
// carry out at once, and withdraws them while they wait.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/discovery_command.h"
#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
namespace text = tolmira::text;

namespace {

// String-table texts.
constexpr unsigned kDiscoverClients = 28;
constexpr unsigned kNoCommandRecord = 93;
constexpr unsigned kCommandKeyRequired = 94;

// The actions the services know by name. Any other action names a script
// file that the services run on the client and then delete.
constexpr std::array<std::wstring_view, 9> kCommandWords{
    L"DiscoverClients", L"RefreshSubnets", L"RebuildBootFloppy", L"RefreshParameters",     L"GetClientInfo",
    L"Reboot",          L"WakeOnLAN",      L"PauseScripts",      L"UpdatePollingInterval",
};

bool IsCommandWord(std::wstring_view action) {
  return std::any_of(kCommandWords.begin(), kCommandWords.end(),
                     [&](std::wstring_view word) { return text::iequals(action, word); });
}

std::wstring WithBackslashes(std::wstring_view path) {
  std::wstring result(path);
  std::replace(result.begin(), result.end(), L'/', L'\\');
  return result;
}

// The path names a file below `share` (which ends with a backslash): it
// begins with the share, has a name after it, holds no control character and
// no ".." that could climb out.
bool IsBelowShare(std::wstring_view path, std::wstring_view share) {
  const std::wstring file = WithBackslashes(path);
  const std::wstring root = WithBackslashes(share);
  if (root.size() < 2 || file.size() <= root.size() || !text::iequals(file.substr(0, root.size()), root)) return false;
  if (std::any_of(file.begin(), file.end(), [](wchar_t c) { return c < L' ' || c == 0x7F; })) return false;
  std::wstring_view rest = std::wstring_view(file).substr(root.size());
  while (!rest.empty()) {
    const std::size_t end = rest.find(L'\\');
    if (rest.substr(0, end) == L"..") return false;
    rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
  }
  return true;
}

// An empty field is stored as NULL.
odbc::Value TextOrNull(const std::wstring& value) { return value.empty() ? odbc::Value() : odbc::Value(value); }

}  // namespace

BOOL CDatabaseIF::AddCommand(DbConnection* db, const COMMANDINFO* cmd) {
  if (cmd == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // The services run a script action on the client and delete the file
  // afterwards, so only a file on the MASTER repository's share may be named.
  if (!IsCommandWord(cmd->ACTION)) {
    SWREPINFO master;
    if (!GetSWRep(db, {L"SWREPNAME = ?", {std::wstring(L"MASTER")}}, &master)) return FALSE;
    if (!IsBelowShare(cmd->ACTION, master.SWREPPATH)) {
      SetLastErrorText(text::format(
          L"\"%s\" is neither a real-time command nor a script on the MASTER repository share", cmd->ACTION));
      return FALSE;
    }
  }
  try {
    db->ExecuteSQL(L"INSERT INTO RTPEND (CLMACADD, ACTION, ARG1, ARG2, ARG3) VALUES (?, ?, ?, ?, ?)",
                   {TextOrNull(cmd->CLMACADD), TextOrNull(cmd->ACTION), TextOrNull(cmd->ARG1), TextOrNull(cmd->ARG2),
                    TextOrNull(cmd->ARG3)});
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  // Only the exact word is audited.
  if (cmd->ACTION == LoadServerString(kDiscoverClients)) {
    WriteAuditRow(*this, db, kLogClntDisc, {std::wstring(DiscoveryAuditText(cmd->ARG1))});
  }
  return TRUE;
}

BOOL CDatabaseIF::DeleteCommand(DbConnection* db, COMMANDINFO* cmd) {
  if (cmd == nullptr) {
    SetLastErrorText(LoadServerString(kNoCommandRecord));
    return FALSE;
  }
  cmd->CLMACADD = text::trim(cmd->CLMACADD);
  cmd->ACTION = text::trim(cmd->ACTION);
  if (cmd->CLMACADD.empty() || cmd->ACTION.empty()) {
    SetLastErrorText(LoadServerString(kCommandKeyRequired));
    return FALSE;
  }
  try {
    CRTPendRecordset commands(db);
    commands.SetFilter(L"CLMACADD = ? AND ACTION = ?", {cmd->CLMACADD, cmd->ACTION});
    commands.m_strSort = L"RTPENDID";
    commands.Open(Recordset::OpenType::dynaset);
    // Already taken by the services: no text, the earlier one stays.
    if (commands.IsEOF()) return FALSE;
    // One row only, even when the same command waits twice.
    commands.Delete();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}
