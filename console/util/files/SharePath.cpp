#include "console/util/files/SharePath.h"

namespace quillane {

std::wstring ShareOfPath(std::wstring_view path) {
  const std::size_t afterServer = path.find(L'\\', 2);
  if (afterServer == std::wstring_view::npos) return std::wstring(path);
  return std::wstring(path.substr(0, path.find(L'\\', afterServer + 1)));
}

}  // namespace quillane
