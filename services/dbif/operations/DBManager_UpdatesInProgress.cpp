// Pending updates seen from the client communications: a package still
// pending for another client, and updates that a stop interrupted.
#include <memory>
#include <string_view>

#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/Vosk.h"

int DB_PackageScheduled(long handle, const wchar_t* mac, const wchar_t* packageName) {
  CDBManager& manager = DBManager();
  if (mac == nullptr || *mac == L'\0') {
    manager.SetLastError(L"Client MAC address can't be empty");
    return -1;
  }
  if (packageName == nullptr || *packageName == L'\0') {
    manager.SetLastError(L"Software package name can't be empty");
    return -1;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;
  CNTPendingRecordset pending(database.get());
  pending.m_strFilter = CNTStatement(L"CLMACADD <> ? and SWPKGNAM = ?", {SqlValue(mac), SqlValue(packageName)});
  if (!pending.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(pending.GetErrorText());
    return -1;
  }
  return pending.IsEOF() ? 0 : 1;
}

// Updates left INPROGRESS by a stop are shown as failed. Boot images stay
// INPROGRESS: the PXE proxy closes them from the image's log.
int DB_ErrOffInProgress(long handle) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  return manager.ExecSQL(*database, L"Update PENDING Set STATUS = 'ERROR', ERRCODE = 9999, "
                                    L"ERRDESC = 'Found INPROGRESS on service startup. Changed to ERROR' "
                                    L"Where STATUS = 'INPROGRESS' and (UPDTYPE is null or UPDTYPE <> 'BOOT')");
}
