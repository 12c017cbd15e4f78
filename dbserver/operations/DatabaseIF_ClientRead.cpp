// Reading one client by its MAC address.
#include "dbserver/operations/ClientRows.h"
#include "dbserver/operations/DatabaseIF.h"

BOOL CDatabaseIF::GetClientInfo(DbConnection* db, const std::wstring* mac, CLIENTINFO* info) {
  if (mac == nullptr || info == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  CClientRecordset clients(db);
  clients.SetFilter(L"CLMACADD = ?", {*mac});
  if (!OpenRecordset(clients, Recordset::OpenType::snapshot, L"Error opening the client recordset")) return FALSE;
  if (clients.IsEOF()) {
    // Rows of other tables may still name a client that is gone.
    info->CLMACADD.clear();
    info->CLNAME = L"Deleted";
    return TRUE;
  }
  CopyClientRow(clients, *info);
  return TRUE;
}
