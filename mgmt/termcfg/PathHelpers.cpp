// Two path helpers of the library's callers that take no terminal.
#include <string_view>

#include "mgmt/termcfg/Nostel.h"
#include "platform/fs/files/find_files.h"
#include "platform/text/bounded_copy.h"

extern "C" int PathStatus(const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  const auto found = tolmira::fs::find_files(std::string_view(path));
  return found && !found.value().empty() ? 1 : 0;
}

extern "C" int getfilename(const char* path, char* name, char* dir) {
  if (path == nullptr || name == nullptr || dir == nullptr) return 0;
  const std::string_view text = path;
  // A drive ("C:") comes first; the folder runs to the last separator.
  const std::size_t drive = text.size() >= 2 && text[1] == ':' ? 2 : 0;
  const std::size_t last = text.find_last_of("\\/");
  const std::size_t name_start = last == std::string_view::npos || last < drive ? drive : last + 1;
  if (name_start < text.size()) tolmira::text::copy_bounded(name, kNostelPathOutputSize, text.substr(name_start));
  if (name_start > 0) tolmira::text::copy_bounded(dir, kNostelPathOutputSize, text.substr(0, name_start));
  return name[0] != '\0' ? 1 : 0;
}
