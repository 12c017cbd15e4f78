#include "platform/tftp/transfer_content.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tolmira::tftp {

namespace {

// The file is converted in pieces of this size.
constexpr std::size_t kRawPiece = 64 * 1024;

}  // namespace

TransferContent TransferContent::Octet(RootFile file) { return TransferContent(std::move(file), false); }

TransferContent TransferContent::Netascii(RootFile file) { return TransferContent(std::move(file), true); }

std::optional<std::uint64_t> TransferContent::size() const {
  if (netascii_) return std::nullopt;
  return file_.size();
}

std::size_t TransferContent::readFile(std::uint64_t offset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(file_.fd(), out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t TransferContent::convert(Mark& mark, std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  if (mark.owed >= 0 && !out.empty()) {
    out[filled++] = static_cast<std::uint8_t>(mark.owed);
    mark.owed = -1;
  }
  if (raw_.empty()) raw_.resize(kRawPiece);
  while (filled < out.size()) {
    // What is read beyond the bytes that fill `out` is read again next time.
    const std::size_t wanted = std::min(raw_.size(), out.size() - filled);
    const std::size_t got = readFile(mark.consumed, std::span(raw_).first(wanted));
    std::size_t used = 0;
    while (used < got && filled < out.size()) {
      const std::uint8_t c = raw_[used++];
      if (c != '\n' && c != '\r') {
        out[filled++] = c;
        continue;
      }
      out[filled++] = '\r';
      const std::uint8_t second = c == '\n' ? '\n' : '\0';
      if (filled < out.size()) {
        out[filled++] = second;
      } else {
        mark.owed = second;
      }
    }
    mark.consumed += used;
    if (got < wanted) break;
  }
  mark.sent += filled;
  return filled;
}

std::size_t TransferContent::read(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (!netascii_) {
    if (offset >= file_.size()) return 0;
    const auto left = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), file_.size() - offset));
    return readFile(offset, out.first(left));
  }
  // The last mark at or before `offset`; the bytes between it and `offset`
  // (part of one earlier read at most) are converted again and dropped.
  auto from = std::upper_bound(marks_.begin(), marks_.end(), offset,
                               [](std::uint64_t at, const Mark& mark) { return at < mark.sent; });
  if (from == marks_.begin()) return 0;  // released: never asked by a transfer
  Mark mark = *std::prev(from);
  std::vector<std::uint8_t> skipped;
  while (mark.sent < offset) {
    skipped.resize(static_cast<std::size_t>(std::min<std::uint64_t>(offset - mark.sent, kRawPiece)));
    if (convert(mark, skipped) == 0) return 0;
  }
  const std::size_t filled = convert(mark, out);
  if (mark.sent > marks_.back().sent) marks_.push_back(mark);
  return filled;
}

void TransferContent::release(std::uint64_t offset) {
  while (marks_.size() > 1 && marks_[1].sent <= offset) marks_.pop_front();
}

}  // namespace tolmira::tftp
