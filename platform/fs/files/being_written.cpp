#include "platform/fs/files/being_written.h"

#include <fcntl.h>

#include "platform/fs/files/fd_io.h"
#include "platform/fs/paths/path_map.h"

namespace tolmira::fs {

bool being_written(const PathText& path) {
  const auto mapped = map_path(path);
  if (!mapped) return false;
  const UniqueFd file(::open(mapped->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return false;
  // A probe of its own opening sees the locks of every other one.
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  return ::fcntl(file.get(), F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace tolmira::fs
