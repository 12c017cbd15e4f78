// The client lists that discovery and the SNMP management use.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTRecordset.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/Vosk.h"

namespace {

constexpr std::size_t kMacChars = 12;

}  // namespace

// Appends one MAC and one address for each client whose mgmttype, trimmed and upper-cased, is MGT,
// so both vectors grow in step and earlier entries stay. Returns how many were appended, or -1
// when the handle has no database or the query fails, with the recordset's error text as the last
// error.
int DB_GetClientsForMGT(long handle, std::vector<std::wstring>& macs, std::vector<std::wstring>& addresses) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;
  CNTRecordset clients(database.get());
  if (!clients.Open(CNTRecordset::staticCursor,
                    L"select CLMACADD,IPADDR from clients where Upper(RTrim(mgmttype)) = 'MGT'")) {
    manager.SetLastError(clients.GetErrorText());
    return -1;
  }
  int count = 0;
  for (; !clients.IsEOF(); clients.MoveNext(), ++count) {
    wchar_t mac[50];
    wchar_t address[50];
    clients.GetFieldValue(L"CLMACADD", mac);
    clients.GetFieldValue(L"IPADDR", address);
    macs.emplace_back(mac);
    addresses.emplace_back(address);
  }
  return count;
}

// Each MAC takes 12 bytes (the low byte of each character, zeros after a
// shorter one); MACs stop where the buffer has no room for a whole one.
int DB_GetAllMACS(long handle, char* buffer, std::size_t bufferBytes) {
  CDBManager& manager = DBManager();
  if (buffer == nullptr) {
    manager.SetLastError(L"Invalid pointer passed");
    return -1;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;
  CNTRecordset clients(database.get());
  if (!clients.Open(CNTRecordset::staticCursor, L"Select distinct CLMACADD from CLIENTS order by CLMACADD")) {
    manager.SetLastError(clients.GetErrorText());
    return -1;
  }
  int count = 0;
  // The loop stops at the end of the rows or when the next 12 bytes would not fit. With
  // bufferBytes 30, MACs land at 0 and 12, and 24 + 12 > 30 ends the loop; only written MACs are
  // counted.
  for (std::size_t at = 0; !clients.IsEOF() && at + kMacChars <= bufferBytes; clients.MoveNext(), at += kMacChars) {
    std::wstring mac;
    clients.GetFieldValue(L"CLMACADD", mac);
    for (std::size_t i = 0; i < kMacChars; ++i) {
      // A six-character MAC fills six bytes and then six zeros, and a longer one is cut at twelve.
      // A twelve-character MAC gets no terminating zero.
      buffer[at + i] = i < mac.size() ? static_cast<char>(mac[i] & 0xFF) : '\0';
    }
    ++count;
  }
  return count;
}

int DB_NumOfClients(long handle) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;
  CNTRecordset count(database.get());
  // The count is given the alias CLMACADD so that it is read back under that field name.
  if (!count.Open(CNTRecordset::staticCursor, L"Select count(*) as CLMACADD from CLIENTS")) {
    manager.SetLastError(L"Failed to open Clients recordset");
    return -1;
  }
  std::wstring text;
  if (count.IsEOF() || !count.GetFieldValue(L"CLMACADD", text)) {
    manager.SetLastError(L"No records found in Clients table.");
    // A missing row or an unreadable value returns 0, the same result as an empty table, with the
    // last error set.
    return 0;
  }
  return NumberFromText(text);
}
