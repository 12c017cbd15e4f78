/*
 * Decides from the file's stat mode bits whether the upgrade file may be used, and reads single
 * keys through the profile reader.
 */
#include "services/dbif/schema/UpgradeFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/profile/profile.h"
#include "platform/text/format.h"

std::wstring CUpgradeFile::Refusal() const {
  using tolmira::text::format;
  struct stat state {};
  if (::stat(m_path.c_str(), &state) != 0) {
    const int error = errno;
    // A missing file is no refusal; Read then finds no key in it.
    if (error == ENOENT) return {};
    return format(L"The upgrade file %s cannot be checked: %s", m_path.native(), std::strerror(error));
  }
  if (!S_ISREG(state.st_mode)) return format(L"The upgrade file %s is not a file", m_path.native());
  // Either write bit alone, group or other, refuses the file.
  if ((state.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return format(L"The upgrade file %s may be written by others than its owner; its statements are not run",
                  m_path.native());
  }
  return {};
}

std::optional<std::wstring> CUpgradeFile::Read(std::wstring_view section, std::wstring_view key) const {
  std::wstring value = tolmira::profile::read_string(tolmira::fs::PathText(m_path), section, key);
  // An empty value counts as a missing key.
  if (value.empty()) return std::nullopt;
  return value;
}
