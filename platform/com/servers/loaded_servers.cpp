#include "platform/com/servers/loaded_servers.h"

#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/com/servers/server_library.h"

namespace tolmira::com {

struct LoadedServer {
  explicit LoadedServer(const std::filesystem::path& file) : library(file) {}

  ServerLibrary library;
  DllGetClassObjectFunction get_class_object = nullptr;
  DllCanUnloadNowFunction can_unload_now = nullptr;
  int uses = 0;
};

namespace {

struct Table {
  std::mutex mutex;
  std::map<std::filesystem::path, std::unique_ptr<LoadedServer>> servers;
};

// Never destroyed: the libraries still loaded at exit stay loaded until the
// process ends, after every static object that may hold their objects.
Table& table() {
  static Table* const instance = new Table;
  return *instance;
}

// One entry per file, however the path was written.
std::filesystem::path table_key(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
  return ec ? file : canonical;
}

}  // namespace

ServerUse::~ServerUse() {
  if (server_ == nullptr) return;
  std::lock_guard lock(table().mutex);
  --server_->uses;
}

DllGetClassObjectFunction ServerUse::get_class_object() const {
  return server_ != nullptr ? server_->get_class_object : nullptr;
}

HRESULT use_server(const std::filesystem::path& file, ServerUse& use) {
  const std::filesystem::path key = table_key(file);
  Table& servers = table();
  {
    std::lock_guard lock(servers.mutex);
    if (auto found = servers.servers.find(key); found != servers.servers.end()) {
      ++found->second->uses;
      use.server_ = found->second.get();
      return S_OK;
    }
  }

  // Loaded without the lock: the library's static constructors run now.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(key, ec)) return CO_E_DLLNOTFOUND;
  auto loaded = std::make_unique<LoadedServer>(key);
  if (!loaded->library.is_loaded()) return CO_E_ERRORINDLL;
  loaded->get_class_object = loaded->library.entry<DllGetClassObjectFunction>(kDllGetClassObject);
  loaded->can_unload_now = loaded->library.entry<DllCanUnloadNowFunction>(kDllCanUnloadNow);
  if (loaded->get_class_object == nullptr) return CO_E_ERRORINDLL;

  // Another thread may have loaded it meanwhile: then its entry is used and
  // this handle is closed (after the lock is released).
  std::lock_guard lock(servers.mutex);
  LoadedServer& server = *servers.servers.try_emplace(key, std::move(loaded)).first->second;
  ++server.uses;
  use.server_ = &server;
  return S_OK;
}

void free_unused_servers() {
  std::vector<std::unique_ptr<LoadedServer>> unloading;
  Table& servers = table();
  {
    std::lock_guard lock(servers.mutex);
    for (auto entry = servers.servers.begin(); entry != servers.servers.end();) {
      LoadedServer& server = *entry->second;
      if (server.uses == 0 && server.can_unload_now != nullptr && server.can_unload_now() == S_OK) {
        unloading.push_back(std::move(entry->second));
        entry = servers.servers.erase(entry);
      } else {
        ++entry;
      }
    }
  }
  // The libraries' static destructors run here, without the lock.
}

}  // namespace tolmira::com
