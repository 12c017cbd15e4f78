/*
 * Wraps dlopen, dlsym and dlclose so that one ServerLibrary owns one library handle. The handle is
 * closed when the object is destroyed or assigned over. A moved-from object holds no handle, and
 * lookups after a failed load return null.
 */
#include "platform/com/servers/server_library.h"

#include <dlfcn.h>

#include <utility>

namespace tolmira::com {

ServerLibrary::ServerLibrary(const std::filesystem::path& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror may return null, and then error_ gets a fixed message.
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : "the library cannot be loaded";
  }
}

ServerLibrary::~ServerLibrary() { unload(); }

ServerLibrary::ServerLibrary(ServerLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

ServerLibrary& ServerLibrary::operator=(ServerLibrary&& other) noexcept {
  if (this != &other) {
    unload();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

void* ServerLibrary::symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void ServerLibrary::unload() {
  if (handle_ != nullptr) dlclose(std::exchange(handle_, nullptr));
}

}  // namespace tolmira::com
