// Changing the set of clients: rewriting a client's row (the console moves a
// client to another group this way) and adding a client by hand. Deleting
// clients is DatabaseIF_ClientDeletion.cpp's.
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/ClientRewriter.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/DebugTrace.h"
#include "dbserver/operations/StringTable.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;

namespace {

// String-table texts.
constexpr unsigned kNoClientInfo = 89;       // CLIENTINFO pointer is not initialized
constexpr unsigned kRequiredFields = 91;     // MAC Address, Name, ... is(are) empty
constexpr unsigned kAddedClient = 92;        // Manually added client
constexpr unsigned kLicenceRequired = 112;   // Please supply license key, ...
constexpr int kRightManuallyAddClient = 16;  // MANADDCLIENT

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

// One transaction for the whole list, written a few statements for many
// records (ClientRewriter): a refused record leaves every row as it was.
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
    if (!ClientRewriter(*this, db).Write(*clients)) return FALSE;
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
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
