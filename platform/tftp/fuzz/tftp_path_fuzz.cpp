// Fuzz entry for the mapping of a read request to a file of the root: any
// datagram (a request, else its bytes taken whole as a name) must be mapped
// without fault, and a file that opens must lie below the root. The root is
// a temporary folder made once, with folders, files and links inside and out.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <variant>

#include "platform/fs/files/temp_files.h"
#include "platform/tftp/tftp_packet.h"
#include "platform/tftp/tftp_root.h"

namespace {

namespace fs = std::filesystem;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void write_file(const fs::path& path) { std::ofstream(path) << path.filename().string(); }

// The folders root and outside in `base`; the root holds Boot/pxe.0,
// "Boot/Grub Dir/grub.cfg", a link to a file inside and links out.
fs::path make_root(const fs::path& base) {
  const fs::path root = base / "root";
  fs::create_directories(root / "Boot" / "Grub Dir");
  fs::create_directories(base / "outside");
  write_file(root / "Boot" / "pxe.0");
  write_file(root / "Boot" / "Grub Dir" / "grub.cfg");
  write_file(base / "outside" / "secret");
  fs::create_symlink(root / "Boot" / "pxe.0", root / "in");
  fs::create_symlink(base / "outside" / "secret", root / "out");
  fs::create_symlink(base / "outside", root / "up");
  return fs::canonical(root);
}

fs::path open_file_path(int fd) { return fs::read_symlink("/proc/self/fd/" + std::to_string(fd)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolmira::fs::TempFolder base("tftp-path-fuzz-");
  static const fs::path root = make_root(base.path());
  const auto request = tolmira::tftp::DecodeRequest(std::span<const std::uint8_t>(data, size));
  const std::string name = request ? request->filename : std::string(reinterpret_cast<const char*>(data), size);
  const auto opened = tolmira::tftp::OpenUnderRoot(root, name);
  if (const auto* file = std::get_if<tolmira::tftp::RootFile>(&opened)) {
    const std::string path = open_file_path(file->fd()).string();
    require(path.starts_with(root.string() + "/"));
  }
  return 0;
}
