#include "platform/odbc/folded_key.h"

#include "platform/text/text.h"

namespace tolmira::odbc {

std::wstring folded_key(Engine engine, std::wstring_view text) {
  if (engine == Engine::postgresql) return text::to_lower(text);
  std::wstring folded(text);
  for (wchar_t& c : folded) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return folded;
}

}  // namespace tolmira::odbc
