// Directory trees on the server's own disk.

#include "services/ipclient/remote/local_tree.h"
#include "services/ipclient/remote/pv_ip_obj.h"

// A null folder returns 0 and touches nothing; otherwise RemoveDirTree's result is returned as is.
int PV_IP_Obj::PivoLocalDelTree(const wchar_t* localFolder) {
  if (localFolder == nullptr) return 0;
  return RemoveDirTree(localFolder);
}

// If either folder is null this returns 0 without copying anything.
int PV_IP_Obj::PivoLocalXCopy(const wchar_t* sourceFolder, const wchar_t* destinationFolder) {
  if (sourceFolder == nullptr || destinationFolder == nullptr) return 0;
  return CopyDirTree(sourceFolder, destinationFolder);
}
