#pragma once
// The files a TFTP client may read: regular files under the root folder
// that everyone may read, reached by a relative name. Absolute names, ".."
// components and anything whose real path (symbolic links followed) leaves
// the root are refused.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace tolmira::tftp {

// An open file of the root, closed when destroyed.
class RootFile {
 public:
  RootFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~RootFile();
  RootFile(RootFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  RootFile& operator=(RootFile&&) = delete;
  RootFile(const RootFile&) = delete;
  RootFile& operator=(const RootFile&) = delete;

  int fd() const { return fd_; }
  // Gives up ownership of the descriptor.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  std::uint64_t size() const { return size_; }

 private:
  int fd_;
  std::uint64_t size_;
};

// Why a file is not served: the TFTP error code and message.
struct Refusal {
  std::uint16_t code = 0;
  std::string message;
};

// The longest name served, in bytes. A boot client learns its file name from
// DHCP, whose options hold at most 255 bytes (the boot file name, and a path
// prefix before it for the loaders that use one): twice that is far beyond
// any boot file. A longer name is refused before it is looked at.
inline constexpr std::size_t kMaxNameLength = 512;

// Opens `name` (slashes or backslashes as separators, components matched
// without regard to case when the exact spelling does not exist) below
// `root` for reading.
std::variant<RootFile, Refusal> OpenUnderRoot(const std::filesystem::path& root, std::string_view name);

}  // namespace tolmira::tftp
