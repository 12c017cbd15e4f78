/*
 * Turns stat mode bits and times into the Win32 attribute and time values that the listings and
 * attribute calls return.
 */
#include "platform/fs/files/stat_info.h"

namespace tolmira::fs {

bool is_read_only(const struct stat& st) { return (st.st_mode & kWriteBits) == 0; }

DWORD attributes_of(const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (is_read_only(st)) attributes |= FILE_ATTRIBUTE_READONLY;
  // Win32 gives FILE_ATTRIBUTE_NORMAL only when no other bit applies, so a writable plain file
  // yields it instead of 0.
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

std::chrono::system_clock::time_point modification_time(const struct stat& st) {
  // This joins the whole seconds and the nanoseconds before casting to the clock's own resolution.
  const auto since_epoch =
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch));
}

}  // namespace tolmira::fs
