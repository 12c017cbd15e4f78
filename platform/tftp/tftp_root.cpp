#include "platform/tftp/tftp_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fs/paths/path_map.h"
#include "platform/text/text.h"
#include "platform/tftp/tftp_packet.h"

namespace tolmira::tftp {

namespace {

Refusal NotFound() { return {kFileNotFound, "File not found"}; }
Refusal Denied(std::string message) { return {kAccessViolation, std::move(message)}; }

// The components of a relative name; nothing for an absolute name or one
// with a ".." component.
std::variant<std::vector<std::wstring>, Refusal> Components(std::string_view name) {
  if (name.empty()) return NotFound();
  if (name.front() == '/' || name.front() == '\\') return Denied("Absolute paths are refused");
  std::vector<std::wstring> components;
  std::string component;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '/' && name[i] != '\\') {
      component += name[i];
      continue;
    }
    if (component == "..") return Denied("Paths outside the root are refused");
    if (!component.empty() && component != ".") components.push_back(tolmira::text::widen(component));
    component.clear();
  }
  if (components.empty()) return NotFound();
  return components;
}

// Whether `path` is `root` or below it.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& root) {
  const std::string text = path.string();
  const std::string base = root.string();
  return text.size() > base.size() && text.compare(0, base.size(), base) == 0 &&
         (base.back() == '/' || text[base.size()] == '/');
}

}  // namespace

RootFile::~RootFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::variant<RootFile, Refusal> OpenUnderRoot(const std::filesystem::path& root, std::string_view name) {
  if (name.size() > kMaxNameLength) return Denied("File name too long");
  if (name.find('\0') != std::string_view::npos) return Denied("Invalid file name");
  auto components = Components(name);
  if (const auto* refusal = std::get_if<Refusal>(&components)) return *refusal;
  std::error_code error;
  const std::filesystem::path realRoot = std::filesystem::canonical(root, error);
  if (error) return NotFound();

  const std::filesystem::path path =
      tolmira::fs::resolve_components(realRoot, std::get<std::vector<std::wstring>>(components));
  RootFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), 0);
  if (file.fd() < 0) {
    return errno == ENOENT || errno == ENOTDIR ? NotFound() : Denied("Access violation");
  }
  // The real path of what was opened, so that no link leads out of the root.
  std::error_code linkError;
  const auto opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file.fd()), linkError);
  if (linkError || !Inside(opened, realRoot)) return Denied("Paths outside the root are refused");
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return Denied("Not a regular file");
  // Only files that everyone may read are served, as by the share's FTP
  // server: the server may read more than that.
  if ((info.st_mode & S_IROTH) == 0) return Denied("Access violation");
  ::fcntl(file.fd(), F_SETFL, 0);
  return RootFile(file.release(), static_cast<std::uint64_t>(info.st_size));
}

}  // namespace tolmira::tftp
