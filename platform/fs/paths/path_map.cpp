#include "platform/fs/paths/path_map.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/fs/paths/folder_index.h"
#include "platform/fs/paths/roots.h"
#include "platform/fs/paths/this_host.h"
#include "platform/text/text.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

std::vector<std::wstring> split(std::wstring_view text) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || is_separator(text[i])) {
      if (i > start) parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// "." dropped, ".." removes the component before it; no value when a ".."
// would climb above the first component.
std::optional<std::vector<std::wstring>> normalise(const std::vector<std::wstring>& parts) {
  std::vector<std::wstring> out;
  for (const auto& part : parts) {
    if (part == L".") continue;
    if (part == L"..") {
      if (out.empty()) return std::nullopt;
      out.pop_back();
    } else {
      out.push_back(part);
    }
  }
  return out;
}

bool is_dot_name(const std::wstring& name) { return name == L"." || name == L".."; }

// Whether an entry of this name exists (a dangling link counts). A path the
// system cannot look at (too long, a loop of links) counts as existing, so
// that it keeps the spelling it was given.
bool entry_exists(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

// Appends one component to a path, with a separator unless it already ends
// in one (or is empty), as std::filesystem's "/" does for a relative name.
void append_component(std::string& path, std::string_view component) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += component;
}

Result<stdfs::path> map_below(const stdfs::path& base, std::vector<std::wstring> fixed,
                              const std::vector<std::wstring>& rest) {
  const auto normalised = normalise(rest);
  if (!normalised) return Failure{ERROR_BAD_PATHNAME};
  fixed.insert(fixed.end(), normalised->begin(), normalised->end());
  return resolve_components(base, fixed);
}

Result<stdfs::path> map_unc(std::wstring_view text) {
  std::vector<std::wstring> parts = split(text);
  if (parts.empty() || is_dot_name(parts[0])) return Failure{ERROR_BAD_NETPATH};
  if (parts.size() < 2 || is_dot_name(parts[1])) return Failure{ERROR_BAD_NET_NAME};
  const std::wstring host = parts[0];
  const std::wstring share = parts[1];
  const std::vector<std::wstring> rest(parts.begin() + 2, parts.end());
  if (is_this_host(host)) return map_below(shares_dir(), {share}, rest);
  return map_below(net_dir(), {host, share}, rest);
}

Result<stdfs::path> map_windows_form(std::wstring_view text) {
  if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) return map_unc(text);
  if (has_drive(text)) {
    const wchar_t letter = static_cast<wchar_t>(text::to_lower(text.substr(0, 1))[0]);
    return map_below(drives_dir(), {std::wstring(1, letter)}, split(text.substr(2)));
  }
  if (is_separator(text[0])) return map_below(drives_dir(), {L"c"}, split(text));
  return map_below(stdfs::path(), {}, split(text));
}

// The common cases in one or two looks at the disk instead of one per
// component: the whole path exists as spelled (then so does every part of it,
// and the walk below would keep each one), or all of it but its last name
// does (then only that name is matched). Nothing when neither holds, and the
// walk decides.
std::optional<stdfs::path> resolve_in_two_looks(const std::string& base, const std::vector<std::wstring>& components) {
  if (components.empty()) return std::nullopt;
  std::string path = base;
  std::size_t parent_length = 0;
  for (const auto& component : components) {
    parent_length = path.size();
    append_component(path, text::narrow(component));
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return stdfs::path(std::move(path));
  if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  const std::string parent = path.substr(0, parent_length);
  if (parent.empty() || ::lstat(parent.c_str(), &info) != 0) return std::nullopt;
  if (const auto match = detail::find_any_case(parent, components.back())) {
    path.resize(parent_length);
    append_component(path, *match);
  }
  return stdfs::path(std::move(path));
}

}  // namespace

// The path grows in one string, never copied per component: a name of many
// thousand components maps in time linear in its length. Each look at the
// disk passes that string as it is; the system reads at most PATH_MAX bytes
// of it, and the looks stop at the first component that does not exist.
stdfs::path resolve_components(const stdfs::path& base, const std::vector<std::wstring>& components) {
  if (auto resolved = resolve_in_two_looks(base.native(), components)) return std::move(*resolved);
  std::string current = base.native();
  bool parent_exists = true;
  for (const auto& component : components) {
    const std::size_t parent_length = current.size();
    append_component(current, text::narrow(component));
    if (!parent_exists || entry_exists(current)) continue;
    const std::string parent = current.substr(0, parent_length);
    if (const auto match = detail::find_any_case(parent, component)) {
      current.resize(parent_length);
      append_component(current, *match);
    } else {
      parent_exists = false;
    }
  }
  return stdfs::path(std::move(current));
}

Result<stdfs::path> map_path(const PathText& path) {
  if (path.is_native()) return path.native();
  const std::wstring& text = path.text();
  if (text.empty() || text.find(L'\0') != std::wstring::npos) return Failure{ERROR_INVALID_NAME};
  if (!is_windows_form(text)) return stdfs::path(text::narrow(text));
  return map_windows_form(text);
}

}  // namespace tolmira::fs
