// Fuzz entry for the text form of hive files: any text must read without
// fault as the persistent and as the volatile file, and a tree that reads
// must write text that reads back to the same tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/hive_format.h"

namespace {

using tolmira::registry::detail::Node;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads `text` into a fresh tree and checks that the tree writes itself back
// exactly; the volatile part is read on top of the persistent one.
void check_round_trip(std::string_view text, bool volatile_part) {
  Node root;
  if (!tolmira::registry::detail::parse_hive(text, root, volatile_part)) return;
  const std::string persistent = serialize_hive(root, false);
  const std::string volatile_keys = serialize_hive(root, true);
  Node again;
  require(parse_hive(persistent, again, false) && parse_hive(volatile_keys, again, true));
  require(serialize_hive(again, false) == persistent && serialize_hive(again, true) == volatile_keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_round_trip(text, false);
  check_round_trip(text, true);
  return 0;
}
