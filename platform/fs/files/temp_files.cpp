#include "platform/fs/files/temp_files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "platform/fs/errors.h"
#include "platform/fs/paths/path_map.h"
#include "platform/text/text.h"

namespace tolmira::fs {
namespace {

constexpr int kAttempts = 4096;

std::string unique_number() {
  thread_local std::mt19937 generator{std::random_device{}()};
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(generator()));
  return digits;
}

}  // namespace

Result<CreatedFile> create_unique_file(const std::filesystem::path& folder,
                                       std::string_view prefix, std::string_view suffix) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name(prefix);
    name += unique_number();
    name += suffix;
    const std::filesystem::path candidate = dir / name;
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return CreatedFile{candidate, UniqueFd(fd)};
    if (errno == EEXIST) continue;
    if (errno == ENOENT || errno == ENOTDIR) return Failure{ERROR_PATH_NOT_FOUND};
    return Failure{error_from_errno(errno)};
  }
  return Failure{ERROR_FILE_EXISTS};
}

Result<std::wstring> make_temp_file(const PathText& folder, std::wstring_view prefix,
                                    std::wstring_view extension) {
  const auto mapped = map_path(folder);
  if (!mapped) return Failure{mapped.error()};
  const std::string suffix = extension.empty() ? "" : "." + text::narrow(extension);
  auto created = create_unique_file(*mapped, text::narrow(prefix), suffix);
  if (!created) return Failure{created.error()};
  const std::wstring name = text::widen(created->path.filename().native());
  if (folder.is_native()) return text::widen(created->path.native());
  return join_path_text(folder.text(), name);
}

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot create a folder like " + pattern);
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tolmira::fs
