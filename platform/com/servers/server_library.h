#pragma once
// A server library loaded into the process (dlopen with every symbol bound
// at once and kept local to the library), unloaded when this object goes.
#include <filesystem>
#include <string>

namespace tolmira::com {

class ServerLibrary {
 public:
  // Loads the library at `path`; is_loaded() tells whether it worked and
  // error() why not.
  explicit ServerLibrary(const std::filesystem::path& path);
  ~ServerLibrary();
  ServerLibrary(ServerLibrary&& other) noexcept;
  ServerLibrary& operator=(ServerLibrary&& other) noexcept;
  ServerLibrary(const ServerLibrary&) = delete;
  ServerLibrary& operator=(const ServerLibrary&) = delete;

  bool is_loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

  // The exported function `name` of the library itself or of the libraries it
  // depends on, or null.
  template <typename Function>
  Function entry(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

 private:
  void* symbol(const char* name) const;
  void unload();

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace tolmira::com
