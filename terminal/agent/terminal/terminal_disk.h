#pragma once
// The folder that stands for the terminal's disk, and the mapping of the
// paths that the server names on the terminal ("c:\machine.ver",
// "/etc/pause.ini", "image.ver") to files in it. Nothing outside the folder
// can be named: ".." components and other drives are refused, and links are
// followed one name at a time from the top of the disk, as the system would
// follow them, but never above the top (an absolute link, or a ".." in a
// link that climbs past the top, is refused). A resolved path holds no link
// (except, when asked, its last name), so a file created through it, even
// through a link whose target does not exist yet, is created inside.

#include <filesystem>
#include <optional>
#include <string_view>

class TerminalDisk {
 public:
  // Whether a link in the last name is followed (the file it leads to) or
  // kept (the link itself, for requests that delete or inspect an entry).
  enum class LastLink { follow, keep };

  // `root` must be an existing folder; it is used in its canonical form.
  explicit TerminalDisk(const std::filesystem::path& root);

  const std::filesystem::path& Root() const { return m_root; }

  // The file that `terminalPath` names: drive C: and a leading (back)slash
  // mean the top of the disk, a relative path starts there too. Each name
  // that does not exist with its exact case is looked up without regard to
  // case. No value for a path that would leave the disk.
  std::optional<std::filesystem::path> Resolve(std::string_view terminalPath,
                                               LastLink last = LastLink::follow) const;
  // The entry that `terminalPath` names, resolved as above, when it exists:
  // the walk ends at the first name that is not there, with no value.
  std::optional<std::filesystem::path> ResolveExisting(std::string_view terminalPath) const;

  // Where the link `link` (a resolved path of this disk) leads, resolved as
  // above; no value when it leads out of the disk.
  std::optional<std::filesystem::path> ResolveLink(const std::filesystem::path& link) const;

 private:
  std::filesystem::path m_root;
};
