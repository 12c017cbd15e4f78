#include "terminal/agent/terminal/terminal_disk.h"

#include <string>
#include <system_error>
#include <vector>

#include "platform/text/text.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> components;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) components.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(std::move(current));
  return components;
}

// The entry of `folder` named `name`, with its exact case when it exists,
// else one that differs only in case, else `name` itself.
fs::path Lookup(const fs::path& folder, const std::string& name) {
  std::error_code error;
  const fs::path exact = folder / name;
  if (fs::exists(fs::symlink_status(exact, error))) return exact;
  const std::wstring wanted = tolmira::text::widen(name);
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (tolmira::text::iequals(tolmira::text::widen(entry.path().filename().string()), wanted)) {
      return entry.path();
    }
  }
  return exact;
}

}  // namespace

TerminalDisk::TerminalDisk(const fs::path& root) : m_root(fs::canonical(root)) {}

std::optional<fs::path> TerminalDisk::Resolve(std::string_view terminalPath) const {
  if (terminalPath.size() >= 2 && terminalPath[1] == ':') {
    if (terminalPath[0] != 'c' && terminalPath[0] != 'C') return std::nullopt;
    terminalPath.remove_prefix(2);
  }
  const std::vector<std::string> components = SplitComponents(terminalPath);
  if (components.empty()) return std::nullopt;

  fs::path resolved = m_root;
  for (const std::string& name : components) {
    if (name == ".") continue;
    if (name == ".." || name.find(':') != std::string::npos) return std::nullopt;
    resolved = Lookup(resolved, name);
  }
  if (!Contains(resolved)) return std::nullopt;
  return resolved;
}

bool TerminalDisk::Contains(const fs::path& path) const {
  std::error_code error;
  const fs::path real = fs::weakly_canonical(path, error);
  if (error) return false;
  auto inside = real.begin();
  for (auto part = m_root.begin(); part != m_root.end(); ++part, ++inside) {
    if (inside == real.end() || *inside != *part) return false;
  }
  return true;
}
