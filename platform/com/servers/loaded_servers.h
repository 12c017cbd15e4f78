#pragma once
// The server libraries that activation has loaded, one entry per file, kept
// loaded until CoFreeUnusedLibraries finds them unused. Process-wide and
// thread-safe; a library is never called while the table is locked, except
// for its DllCanUnloadNow.
#include <filesystem>

#include "platform/com/hresult.h"
#include "platform/com/servers/server_exports.h"

namespace tolmira::com {

struct LoadedServer;

// One use of a loaded library: while it lives, the library stays loaded even
// when its DllCanUnloadNow would allow unloading (a class object that is
// being used is not counted by every server).
class ServerUse {
 public:
  ServerUse() = default;
  ~ServerUse();
  ServerUse(const ServerUse&) = delete;
  ServerUse& operator=(const ServerUse&) = delete;

  DllGetClassObjectFunction get_class_object() const;

 private:
  friend HRESULT use_server(const std::filesystem::path& file, ServerUse& use);
  LoadedServer* server_ = nullptr;
};

// Loads the library at `file` unless it is loaded already, and starts a use
// of it. S_OK; CO_E_DLLNOTFOUND when there is no such file; CO_E_ERRORINDLL
// when it cannot be loaded or does not export DllGetClassObject (it is not
// kept then).
HRESULT use_server(const std::filesystem::path& file, ServerUse& use);

// Unloads every library that is not in use and whose DllCanUnloadNow answers
// S_OK. A library without DllCanUnloadNow stays loaded.
void free_unused_servers();

}  // namespace tolmira::com
