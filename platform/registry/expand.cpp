#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace tolmira::registry {

namespace {

// The variable's value: the exact name first, then a name that differs
// only in case (names are case-insensitive where this text comes from).
std::optional<std::wstring> variable(std::wstring_view name) {
  if (name.empty() || name.find(L'=') != std::wstring_view::npos) return std::nullopt;
  const std::string narrow_name = text::narrow(name);
  if (const char* value = std::getenv(narrow_name.c_str())) return text::widen(value);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view assignment(*entry);
    const std::size_t equals = assignment.find('=');
    if (equals != std::string_view::npos &&
        text::iequals(text::widen(assignment.substr(0, equals)), name)) {
      return text::widen(assignment.substr(equals + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

std::wstring expand_environment_strings(std::wstring_view text) {
  std::wstring out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find(L'%', pos);
    const std::size_t close = open == std::wstring_view::npos ? open : text.find(L'%', open + 1);
    if (close == std::wstring_view::npos) break;
    out += text.substr(pos, open - pos);
    if (auto value = variable(text.substr(open + 1, close - open - 1))) {
      out += *value;
      pos = close + 1;
    } else {
      // Not a variable: keep "%NAME" and let the closing % start the next one.
      out += text.substr(open, close - open);
      pos = close;
    }
  }
  out += text.substr(pos);
  return out;
}

}  // namespace tolmira::registry
