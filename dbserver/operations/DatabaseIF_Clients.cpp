// Changing the set of clients: rewriting a client's row (the console moves a
// client to another group this way) and adding a client by hand. Deleting
// clients is DatabaseIF_ClientDeletion.cpp's.
#include <cstddef>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/DebugTrace.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/FieldValues.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
namespace clients = tolmira::tables::clients;

namespace {

// String-table texts.
constexpr unsigned kMovedClient = 1;         // Moved client "%s" from group "%s" to group "%s"
constexpr unsigned kNoClientInfo = 89;       // CLIENTINFO pointer is not initialized
constexpr unsigned kRequiredFields = 91;     // MAC Address, Name, ... is(are) empty
constexpr unsigned kAddedClient = 92;        // Manually added client
constexpr unsigned kLicenceRequired = 112;   // Please supply license key, ...
constexpr int kRightManuallyAddClient = 16;  // MANADDCLIENT

constexpr std::wstring_view kUnassigned = L"Unassigned";
constexpr std::wstring_view kPathSeparator = L" < ";

// A client's place in the tree as the audit row names it: "North",
// "North < Sales < Floor2", or with a trailing "Unassigned " for a third
// level without a value below a second one that has one.
std::wstring GroupPathText(const std::wstring& group1, const std::wstring& group2, const std::wstring& group3) {
  std::wstring text = group1.empty() ? std::wstring(kUnassigned) : group1;
  if (group2.empty() && group3.empty()) return text;
  text += kPathSeparator;
  text += group2.empty() ? std::wstring(kUnassigned) : group2;
  text += kPathSeparator;
  text += group3.empty() ? std::wstring(kUnassigned) + L" " : group3;
  return text;
}

// The columns a rewrite of a client's row sets from the record: all but the
// key, the vendor id and the licence.
constexpr auto kMovedColumns = tolmira::tables::all_but(clients::CLMACADD, clients::CLIENTID, clients::OSLICKEY,
                                                        clients::OSLICORG, clients::OSLICNAM);

// The operating-system kinds whose licence the client record must carry.
bool NeedsLicence(const std::wstring& os) { return os == L"NT" || os == L"XP" || os == L"2K"; }

}  // namespace

BOOL CDatabaseIF::ModifyClientInfo(DbConnection* db, const CLIENTINFO* info) {
  if (info == nullptr) {
    SetLastErrorText(L"ClientInfo pointer is not initilaized.");
    return FALSE;
  }
  const std::list<CLIENTINFO> one = {*info};
  return ModifyClientInfoList(db, &one);
}

// One transaction for the whole list: a refused record rolls back the ones
// stored before it, together with their audit rows.
BOOL CDatabaseIF::ModifyClientInfoList(DbConnection* db, const std::list<CLIENTINFO>* clients) {
  if (clients == nullptr) {
    SetLastErrorText(L"ClientInfo pointer is not initilaized.");
    return FALSE;
  }
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  if (!IsAdministrator(db) && !CanChangeClientInfo(db)) return FALSE;
  try {
    odbc::Transaction transaction(db->GetConnection());
    for (const CLIENTINFO& client : *clients) {
      if (!UpdateClient(db, &client)) return FALSE;
    }
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::UpdateClient(DbConnection* db, const CLIENTINFO* info) {
  if (info == nullptr) {
    SetLastErrorText(L"ClientInfo pointer is not initilaized.");
    return FALSE;
  }
  CClientRecordset row(db);
  row.SetFilter(L"CLMACADD = ?", {info->CLMACADD});
  row.m_strSort = L"CLNAME";
  if (!OpenRecordset(row, Recordset::OpenType::dynaset, L"Failed to open Client recordset")) return FALSE;
  if (row.IsEOF()) {
    SetLastErrorText(L"Client " + info->CLMACADD + L" does not exist in database");
    return FALSE;
  }
  const DateTime now = DateTime::now();
  if (!row.CanUpdate()) {
    SetLastErrorText(L"ERROR: Clients recordset is not updateble!");
    return FALSE;
  }
  // A move between groups never changes what runs on the client; a NULL
  // column and an empty text are the same.
  if (info->OS != row.m_OS || info->IMAGE != row.m_IMAGE) {
    SetLastErrorText(L" OS/Image contents in clients can not be updated by dragging and dropping.");
    return FALSE;
  }
  const std::wstring oldPath = GroupPathText(row.m_GROUP1, row.m_GROUP2, row.m_GROUP3);
  const std::wstring newPath = GroupPathText(info->GROUP[0], info->GROUP[1], info->GROUP[2]);
  try {
    row.Edit();
    row.m_LASTDATETIME = now;
    SetFieldsFrom(kClientRecordsetFields, row, kClientInfoFields, *info, kMovedColumns);
    std::wstring* const groups[] = {&row.m_GROUP1, &row.m_GROUP2, &row.m_GROUP3,
                                    &row.m_GROUP4, &row.m_GROUP5, &row.m_GROUP6};
    for (std::size_t i = 0; i < info->GROUP.size(); ++i) SetTextOrNull(row, *groups[i], info->GROUP[i]);
    row.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  WriteAuditRow(*this, db, kLogClntMgrGrps,
                {FormatServerString(kMovedClient, info->CLNAME, oldPath, newPath), info->CLMACADD});
  return TRUE;
}

void CDatabaseIF::AddSQLValue(std::wstring* sql, std::vector<odbc::Value>* parameters, std::wstring column,
                              std::wstring value) {
  if (sql == nullptr || parameters == nullptr) return;
  *sql += L", ";
  if (!column.empty()) *sql += column + L" = ";
  if (value.empty()) {
    *sql += L"NULL";
  } else {
    *sql += L"?";
    parameters->push_back(std::move(value));
  }
}

BOOL CDatabaseIF::AddClient(DbConnection* db, CLIENTINFO* client) {
  if (!IsAdministrator(db) && !CheckRight(db, kRightManuallyAddClient)) return FALSE;
  if (client == nullptr) {
    SetLastErrorText(LoadServerString(kNoClientInfo));
    return FALSE;
  }
  // The caller's record keeps the trimmed texts.
  for (std::wstring* text : {&client->CLMACADD, &client->CLNAME, &client->OS, &client->SUBNET, &client->MGMTTYPE,
                             &client->GROUP[0], &client->GROUP[1], &client->GROUP[2]}) {
    *text = tolmira::text::trim(*text);
  }
  if (client->CLMACADD.empty() || client->CLNAME.empty() || client->OS.empty() || client->SUBNET.empty() ||
      client->MGMTTYPE.empty() || client->FLASHSZ == 0) {
    SetLastErrorText(LoadServerString(kRequiredFields));
    return FALSE;
  }
  if (NeedsLicence(client->OS) &&
      (client->OSLICKEY.empty() || client->OSLICORG.empty() || client->OSLICNAM.empty())) {
    SetLastErrorText(LoadServerString(kLicenceRequired));
    return FALSE;
  }

  std::wstring sql =
      L"Insert into CLIENTS (CLMACADD, CLNAME, IPADDR, OS, FLASHSZ, MEM, OSLICKEY, OSLICORG, OSLICNAM, SUBNET, "
      L"MGMTTYPE, GROUP1, GROUP2, GROUP3, CLIENTID) values (?";
  std::vector<odbc::Value> parameters{client->CLMACADD};
  for (const std::wstring* text : {&client->CLNAME, &client->IPADDR, &client->OS}) {
    AddSQLValue(&sql, &parameters, {}, *text);
  }
  sql += L", ?, ?";
  parameters.emplace_back(client->FLASHSZ);
  parameters.emplace_back(client->MEM);
  for (const std::wstring* text : {&client->OSLICKEY, &client->OSLICORG, &client->OSLICNAM, &client->SUBNET,
                                   &client->MGMTTYPE, &client->GROUP[0], &client->GROUP[1], &client->GROUP[2]}) {
    AddSQLValue(&sql, &parameters, {}, *text);
  }
  sql += L", ?)";
  parameters.emplace_back(client->CLIENTID);

  DebugTrace(L"CDatabaseIF::AddClient: executing: " + sql + L"\n");
  try {
    odbc::Transaction transaction(db->GetConnection());
    db->ExecuteSQL(sql, parameters);
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  WriteAuditRow(*this, db, kLogClntManAdd, {std::wstring(LoadServerString(kAddedClient)), client->CLMACADD});
  return TRUE;
}
