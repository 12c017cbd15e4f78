#include "platform/tftp/transfer_content.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tolmira::tftp {

TransferContent TransferContent::Octet(RootFile file) {
  const std::uint64_t size = file.size();
  return TransferContent(std::move(file), size);
}

TransferContent TransferContent::Netascii(RootFile file) {
  std::vector<std::uint8_t> converted;
  std::vector<std::uint8_t> chunk(65536);
  for (;;) {
    const ssize_t n = ::read(file.fd(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const std::uint8_t c = chunk[static_cast<std::size_t>(i)];
      if (c == '\n') {
        converted.insert(converted.end(), {'\r', '\n'});
      } else if (c == '\r') {
        converted.insert(converted.end(), {'\r', '\0'});
      } else {
        converted.push_back(c);
      }
    }
  }
  TransferContent content(std::move(file), converted.size());
  content.converted_ = std::move(converted);
  content.inMemory_ = true;
  return content;
}

std::size_t TransferContent::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (offset >= size_) return 0;
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
  if (inMemory_) {
    std::copy_n(converted_.begin() + static_cast<std::ptrdiff_t>(offset), wanted, out.begin());
    return wanted;
  }
  std::size_t done = 0;
  while (done < wanted) {
    const ssize_t n = ::pread(file_.fd(), out.data() + done, wanted - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace tolmira::tftp
