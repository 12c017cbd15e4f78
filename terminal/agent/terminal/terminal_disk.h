#pragma once
// The folder that stands for the terminal's disk, and the mapping of the
// paths that the server names on the terminal ("c:\machine.ver",
// "/etc/pause.ini", "image.ver") to files in it. Nothing outside the folder
// can be named: ".." components, other drives and links that lead out of
// the folder are refused.

#include <filesystem>
#include <optional>
#include <string_view>

class TerminalDisk {
 public:
  // `root` must be an existing folder; it is used in its canonical form.
  explicit TerminalDisk(const std::filesystem::path& root);

  const std::filesystem::path& Root() const { return m_root; }

  // The file that `terminalPath` names: drive C: and a leading (back)slash
  // mean the top of the disk, a relative path starts there too. Each name
  // that does not exist with its exact case is looked up without regard to
  // case. No value for a path that would leave the disk.
  std::optional<std::filesystem::path> Resolve(std::string_view terminalPath) const;

 private:
  bool Contains(const std::filesystem::path& path) const;

  std::filesystem::path m_root;
};
