// The wait for the services after a discovery, and the Client Manager read
// again once it is over.
#include "console/dialogs/tools/DlgAutoRefresh.h"
#include "console/scope/ComponentData.h"

bool CComponentData::AutoRefreshClientManager(DbConnection* database) {
  quillane::CDlgAutoRefresh dialog(database);
  if (dialog.DoModal() != IDOK) return false;
  RefreshClientManager();
  return true;
}
