// Fuzz entry for merging REGEDIT4 files into the terminal's registry: any
// text must merge or be refused without fault; a merge limited to the
// current user must leave the other roots alone; and every key that a merge
// made must export to a text that merges again and exports the same. The
// registry lives in a temporary root and is emptied after each input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/agent/fuzz/fuzz_registry.h"
#include "terminal/agent/terminal/terminal_registry.h"
#include "terminal/agent/terminal/terminal_registry_import.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_export_merges_back() {
  for (const auto& [root, rootName] : agent_fuzz::kRoots) {
    for (const std::wstring& name : agent_fuzz::TopKeys(root)) {
      const std::wstring path = rootName + L"\\" + name;
      std::string exported;
      require(ExportTerminalKey(path, exported) == ERROR_SUCCESS);
      require(ImportRegedit4(exported, false) == ERROR_SUCCESS);
      std::string again;
      require(ExportTerminalKey(path, again) == ERROR_SUCCESS && again == exported);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const agent_fuzz::FuzzRoot root("registry-merge-fuzz-");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ImportRegedit4(text, true);
  require(agent_fuzz::TopKeys(agent_fuzz::reg::HKEY_LOCAL_MACHINE).empty());
  require(agent_fuzz::TopKeys(agent_fuzz::reg::HKEY_CLASSES_ROOT).empty());
  agent_fuzz::ClearRegistry();
  ImportRegedit4(text, false);
  check_export_merges_back();
  agent_fuzz::ClearRegistry();
  return 0;
}
