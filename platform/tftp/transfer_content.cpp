#include "platform/tftp/transfer_content.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tolmira::tftp {

namespace {

bool IsLineBreak(std::uint8_t c) { return c == '\n' || c == '\r'; }

// The second byte of a line break's netascii form: LF becomes CR LF, CR
// becomes CR NUL.
std::uint8_t SecondOf(std::uint8_t lineBreak) { return lineBreak == '\n' ? '\n' : '\0'; }

// Expands the first `used` bytes of `room` to their netascii form in place,
// from the back, so that no byte is overwritten before it is read (each
// becomes one or two); the form fills `room`'s first `expanded` bytes,
// and when `split`, the last byte is a line break whose second byte does not
// fit.
void ExpandInPlace(std::span<std::uint8_t> room, std::size_t used, std::size_t expanded, bool split) {
  std::size_t from = used;
  std::size_t to = expanded;
  if (split) {
    --from;
    room[--to] = '\r';
  }
  while (from > 0) {
    std::uint8_t c = room[--from];
    if (IsLineBreak(c)) {
      room[--to] = SecondOf(c);
      c = '\r';
    }
    room[--to] = c;
  }
}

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
  while (filled < out.size()) {
    // The file's next bytes are read where their netascii form goes; those
    // that do not fit once expanded are read again next time.
    const std::span<std::uint8_t> room = out.subspan(filled);
    const std::size_t got = readFile(mark.consumed, room);
    std::size_t used = 0;
    std::size_t expanded = 0;
    while (used < got && expanded < room.size()) expanded += IsLineBreak(room[used++]) ? 2 : 1;
    const bool split = expanded > room.size();
    if (split) {
      mark.owed = SecondOf(room[used - 1]);
      expanded = room.size();
    }
    ExpandInPlace(room, used, expanded, split);
    mark.consumed += used;
    filled += expanded;
    if (got < room.size()) break;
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
  // The bytes skipped are converted into `out`, which the read fills after.
  while (mark.sent < offset) {
    const auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(offset - mark.sent, out.size()));
    if (convert(mark, out.first(skipped)) == 0) return 0;
  }
  const std::size_t filled = convert(mark, out);
  if (mark.sent > marks_.back().sent) marks_.push_back(mark);
  return filled;
}

void TransferContent::release(std::uint64_t offset) {
  // The last mark at or before `offset` stays.
  const auto kept = std::upper_bound(marks_.begin() + 1, marks_.end(), offset,
                                     [](std::uint64_t at, const Mark& mark) { return at < mark.sent; });
  marks_.erase(marks_.begin(), std::prev(kept));
}

}  // namespace tolmira::tftp
