#include "terminal/agent/terminal/terminal_disk.h"

#include <string>
#include <system_error>
#include <vector>

#include "platform/text/text.h"

namespace fs = std::filesystem;

namespace {

// As the system's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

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
// else one that differs only in case; no value when neither exists.
std::optional<fs::path> Lookup(const fs::path& folder, const std::string& name) {
  std::error_code error;
  const fs::path exact = folder / name;
  if (fs::exists(fs::symlink_status(exact, error))) return exact;
  const std::wstring wanted = tolmira::text::widen(name);
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (tolmira::text::iequals(tolmira::text::widen(entry.path().filename().string()), wanted)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

// Whether a walk goes on past a name that is not there (to a path that a
// file may be created at) or fails there.
enum class MissingName { walkOn, fail };

// A walk down the disk one name at a time. Its position is always a path
// without links inside the disk; a step that would leave the disk fails.
class ConfinedWalk {
 public:
  ConfinedWalk(const fs::path& root, const fs::path& start, MissingName missing = MissingName::walkOn)
      : m_root(root), m_position(start), m_missing(missing) {}

  const fs::path& Position() const { return m_position; }

  bool Step(const std::string& name, TerminalDisk::LastLink link) {
    if (name.empty() || name == ".") return true;
    if (name == "..") {
      if (m_position == m_root) return false;
      m_position = m_position.parent_path();
      return true;
    }
    const std::optional<fs::path> found = Lookup(m_position, name);
    if (!found && m_missing == MissingName::fail) return false;
    const fs::path next = found.value_or(m_position / name);
    std::error_code error;
    if (link == TerminalDisk::LastLink::keep || !fs::is_symlink(fs::symlink_status(next, error))) {
      m_position = next;
      return true;
    }
    return Follow(next);
  }

  // Walks the target of the link `link` from the folder that holds it.
  bool Follow(const fs::path& link) {
    if (++m_links > kMaxLinks) return false;
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    if (error || target.is_absolute()) return false;
    for (const fs::path& part : target) {
      if (!Step(part.string(), TerminalDisk::LastLink::follow)) return false;
    }
    return true;
  }

 private:
  const fs::path& m_root;
  fs::path m_position;
  MissingName m_missing;
  int m_links = 0;
};

// The walk from the top of `root` that `terminalPath` names, once it has
// ended; no value when a step failed.
std::optional<fs::path> WalkFromTop(const fs::path& root, std::string_view terminalPath, TerminalDisk::LastLink last,
                                    MissingName missing) {
  if (terminalPath.size() >= 2 && terminalPath[1] == ':') {
    if (terminalPath[0] != 'c' && terminalPath[0] != 'C') return std::nullopt;
    terminalPath.remove_prefix(2);
  }
  const std::vector<std::string> components = SplitComponents(terminalPath);
  if (components.empty()) return std::nullopt;

  ConfinedWalk walk(root, root, missing);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& name = components[i];
    if (name == ".." || name.find(':') != std::string::npos) return std::nullopt;
    if (!walk.Step(name, i + 1 < components.size() ? TerminalDisk::LastLink::follow : last)) return std::nullopt;
  }
  return walk.Position();
}

}  // namespace

TerminalDisk::TerminalDisk(const fs::path& root) : m_root(fs::canonical(root)) {}

std::optional<fs::path> TerminalDisk::Resolve(std::string_view terminalPath, LastLink last) const {
  return WalkFromTop(m_root, terminalPath, last, MissingName::walkOn);
}

std::optional<fs::path> TerminalDisk::ResolveExisting(std::string_view terminalPath) const {
  return WalkFromTop(m_root, terminalPath, LastLink::follow, MissingName::fail);
}

std::optional<fs::path> TerminalDisk::ResolveLink(const fs::path& link) const {
  ConfinedWalk walk(m_root, link.parent_path());
  if (!walk.Follow(link)) return std::nullopt;
  return walk.Position();
}
