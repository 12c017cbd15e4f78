/*
 * Splits configuration lines into a name and a value, where the name may be quoted, and splits
 * values of the form multi_sz: followed by quoted items. ExclusionList rebuilds a line from a
 * given name and value, so that line goes through the same split, and then splits the value into
 * its items.
 */
#include "mgmt/snmp/config/ExclusionList.h"

#include <utility>

namespace {

constexpr std::size_t kMultiSzPrefixLength = std::string_view("multi_sz:").size();

struct NameAndValue {
  std::string_view name;
  std::string_view value;
};

// The text before and after the '=' at `equals`; all name when there is none.
NameAndValue SplitAt(std::string_view line, std::size_t equals, std::string_view name) {
  if (equals == std::string_view::npos) return {name, {}};
  return {name, line.substr(equals + 1)};
}

NameAndValue SplitLine(std::string_view line) {
  // A quoted name ends at the next quote and '=' is searched only after it, so "a=b"=c gives name
  // a=b and value c; without a closing quote the line is split at the first '='.
  if (!line.empty() && line.front() == '"') {
    if (const std::size_t close = line.find('"', 1); close != std::string_view::npos) {
      return SplitAt(line, line.find('=', close), line.substr(1, close - 1));
    }
  }
  const std::size_t equals = line.find('=');
  return SplitAt(line, equals, line.substr(0, equals));
}

}  // namespace

ExclusionLine::ExclusionLine(std::string section, std::string_view line) : section_(std::move(section)) {
  const NameAndValue parts = SplitLine(line);
  name_ = parts.name;
  value_ = parts.value;
}

ExclusionList::ExclusionList(std::string section, std::string_view name, std::string_view value)
    : ExclusionLine(std::move(section), std::string(name) + "=" + std::string(value)),
      items_(SplitMultiSzItems(Value())) {}

std::vector<std::string> SplitMultiSzItems(std::string_view value) {
  std::vector<std::string> items;
  // A value no longer than the prefix yields no items; the prefix's text is skipped by its length,
  // not compared.
  if (value.size() <= kMultiSzPrefixLength) return items;
  std::string_view rest = value.substr(kMultiSzPrefixLength);
  for (;;) {
    const std::size_t open = rest.find('"');
    if (open == std::string_view::npos) break;
    const std::size_t close = rest.find('"', open + 1);
    if (close == std::string_view::npos) break;
    // For multi_sz:"a" "b" this takes a and then b; a final quote without its pair is ignored.
    items.emplace_back(rest.substr(open + 1, close - open - 1));
    rest.remove_prefix(close + 1);
  }
  return items;
}
