/*
 * Keeps terminal registry keys in memory, each under a numbered top, in one sorted map indexed by
 * "top\lower-cased path" with leading and trailing backslashes trimmed. Because of that order, a
 * key's descendants sit together just after "id\", so subkeys() and remove() scan one range from
 * lower_bound. Each entry keeps its path in the case first given, and its values by lower-cased
 * name, each with its latest name spelling, type and data.
 */
#include "testing/termsim/unit/simulated_registry.h"

#include <algorithm>
#include <cctype>

#include "testing/termsim/text_util.h"

namespace tolmira::termsim {

namespace {

// Only outer backslashes are trimmed; backslashes inside the key stay as they are.
std::string_view without_slashes(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  return key;
}

}  // namespace

std::string TerminalRegistry::id(long top, std::string_view key) {
  return std::to_string(top) + "\\" + lower(without_slashes(key));
}

void TerminalRegistry::set(long top, std::string_view key, std::string_view name, long type, std::string value) {
  // operator[] creates the key if it is missing, but no parent keys are created. The path is set
  // only once, so the first casing stays.
  Key& entry = keys_[id(top, key)];
  if (entry.path.empty()) entry.path = std::string(without_slashes(key));
  entry.values[lower(name)] = {std::string(name), type, std::move(value)};
}

std::optional<std::string> TerminalRegistry::get(long top, std::string_view key, std::string_view name,
                                                 long type) const {
  const auto k = keys_.find(id(top, key));
  if (k == keys_.end()) return std::nullopt;
  const auto v = k->second.values.find(lower(name));
  // A value stored under another type reads as missing.
  if (v == k->second.values.end() || v->second.type != type) return std::nullopt;
  return v->second.data;
}

std::optional<std::vector<std::string>> TerminalRegistry::subkeys(long top, std::string_view key) const {
  const std::string base = id(top, key);
  const std::string prefix = base + "\\";
  // A key also counts as existing when only a descendant was ever set, so a parent never set
  // directly still lists its children.
  bool exists = keys_.count(base) != 0;
  std::vector<std::string> names;
  for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    exists = true;
    const std::string& path = it->second.path;
    // The child's name in its own case: the component after the parent.
    const std::size_t start = without_slashes(key).size() + 1;
    const std::string child = path.substr(start, path.find('\\', start) - start);
    // Several descendants under one child give a single name, spelled as in the first of them in
    // map order.
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return lower(n) == lower(child); })) {
      names.push_back(child);
    }
  }
  // None means no such key. An empty list means the key exists but has no children.
  if (!exists) return std::nullopt;
  return names;
}

bool TerminalRegistry::remove(long top, std::string_view key) {
  const std::string base = id(top, key);
  const std::string prefix = base + "\\";
  bool removed = keys_.erase(base) != 0;
  // erase returns the next iterator, so the scan continues without being invalidated. The key and
  // all of its descendants go, and the result is true when anything was erased.
  for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
    it = keys_.erase(it);
    removed = true;
  }
  return removed;
}

}  // namespace tolmira::termsim
