// The library-wide exports: the log target and the last error.
#include "services/dbif/Vosk.h"

#include "services/common/service_log.h"
#include "services/dbif/operations/DBManager.h"

int SetVoskHwnd(tolmira::window::HWND hwnd) {
  SetLogHwnd(hwnd);
  SetLogComponentId(LOG_COMPONENT_CLIENT_COMMS);
  return 1;
}

const wchar_t* DB_GetLastError() { return DBManager().GetLastError(); }
