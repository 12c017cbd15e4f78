/*
 * Drops the domain part from a terminal's computer name and upper-cases what is left.
 */
#include "mgmt/termcfg/terminal/TerminalName.h"

#include "platform/text/text.h"

std::string ShownTerminalName(std::string_view name, std::string_view domain) {
  if (domain.empty()) return std::string(name);
  std::string_view shown = name;
  // at - 1 also drops the separator. "term2.corp.example" with domain "corp.example" finds the
  // domain at 6 and keeps "term2".
  if (const std::size_t at = name.find(domain); at != std::string_view::npos && at > 0) {
    shown = name.substr(0, at - 1);
  }
  return tolmira::text::narrow(tolmira::text::to_upper(tolmira::text::widen(shown)));
}
