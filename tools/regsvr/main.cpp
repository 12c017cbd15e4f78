// regsvr [-u] LIBRARY
// Registers the classes of an in-process server library by calling its
// DllRegisterServer, or removes their registration with -u through its
// DllUnregisterServer. The registry is the one under $TOLMIRA_ROOT. Exit
// status 0 when the call answered S_OK, 1 when it failed, 2 for a wrong
// command line.
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/com/servers/server_exports.h"
#include "platform/com/servers/server_library.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage() {
  std::fprintf(stderr,
               "usage: regsvr [-u] LIBRARY\n"
               "  registers an in-process server library in the registry of $TOLMIRA_ROOT;\n"
               "  -u removes its registration\n");
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  bool unregister = false;
  if (!args.empty() && args.front() == "-u") {
    unregister = true;
    args.erase(args.begin());
  }
  if (args.size() != 1 || args.front().empty() || args.front().front() == '-') return usage();

  const std::filesystem::path library = std::filesystem::absolute(args.front());
  const char* entry_name = unregister ? tolmira::com::kDllUnregisterServer : tolmira::com::kDllRegisterServer;
  const tolmira::com::ServerLibrary server(library);
  if (!server.is_loaded()) {
    std::fprintf(stderr, "regsvr: cannot load %s: %s\n", library.c_str(), server.error().c_str());
    return kFailed;
  }
  const auto entry = server.entry<tolmira::com::DllRegisterServerFunction>(entry_name);
  if (entry == nullptr) {
    std::fprintf(stderr, "regsvr: %s has no entry point %s\n", library.c_str(), entry_name);
    return kFailed;
  }
  const HRESULT hr = entry();
  if (hr != S_OK) {
    std::fprintf(stderr, "regsvr: %s in %s failed: 0x%08X\n", entry_name, library.c_str(),
                 static_cast<unsigned>(hr));
    return kFailed;
  }
  std::printf("%s in %s succeeded.\n", entry_name, library.c_str());
  return 0;
}
