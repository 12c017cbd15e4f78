// Where the management configuration lies: the repository folder of the
// caller's parameters, and the file that the current call reads.
#include <utility>

#include "mgmt/snmp/config/ConfigFile.h"
#include "platform/fs/paths/path_text.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace {

// Kept per thread: the exports run on many threads at once, and each call
// reads the file it named itself.
thread_local std::string current_config_path;

}  // namespace

std::string MakeRepositoryPath(std::string_view name, const InitStruct* init) {
  const std::string_view folder = init != nullptr ? tolmira::text::field_view(init->SWREPPATH) : std::string_view();
  if (folder.empty()) return std::string(name);
  return tolmira::text::narrow(
      tolmira::fs::join_path_text(tolmira::text::widen(folder), tolmira::text::widen(name)));
}

void SetCurrentConfigPath(std::string path) { current_config_path = std::move(path); }

const std::string& CurrentConfigPath() { return current_config_path; }

void UseMgtIni(const InitStruct* init) { SetCurrentConfigPath(MakeRepositoryPath(kMgtIniName, init)); }

extern "C" int InitFilePath(const char* name, char* outPath, InitStruct* init, ErrorStruct* /*err*/) {
  if (outPath != nullptr) {
    const std::string path = MakeRepositoryPath(name != nullptr ? name : "", init);
    tolmira::text::copy_bounded(outPath, kInitFilePathBufferSize, std::string_view(path));
  }
  return 1;
}
