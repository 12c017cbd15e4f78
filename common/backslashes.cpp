/*
 * Adds a folder's trailing backslash and collapses doubled backslashes in place, for std::wstring
 * and NUL-terminated buffers alike, through one shared pointer loop.
 */
#include "common/backslashes.h"

#include <cwchar>

namespace {

// Collapses [begin, end) in place; returns the new end.
wchar_t* collapse(wchar_t* begin, wchar_t* end) {
  wchar_t* out = begin;
  for (wchar_t* in = begin; in != end; ++out) {
    // A pair writes one backslash and skips both, so a run of three gives the pair's one plus a
    // lone one, two in all.
    const bool pair = in[0] == L'\\' && in + 1 != end && in[1] == L'\\';
    *out = *in;
    in += pair ? 2 : 1;
  }
  return out;
}

}  // namespace

std::wstring WithTrailingBackslash(std::wstring_view path) {
  std::wstring text(path);
  if (!text.empty() && text.back() != L'\\') text += L'\\';
  return text;
}

int CollapseBackslashes(std::wstring& path) {
  // The output never passes the input, so resizing to the returned end only drops leftover
  // characters.
  path.resize(static_cast<std::size_t>(collapse(path.data(), path.data() + path.size()) - path.data()));
  return 0;
}

int CollapseBackslashes(wchar_t* path) {
  if (path == nullptr) return 0;
  *collapse(path, path + std::wcslen(path)) = L'\0';
  return 0;
}
