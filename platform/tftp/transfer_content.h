#pragma once
// The bytes a read transfer sends, read from its file as the blocks go out:
// the file as it is (octet mode), or its netascii form (LF sent as CR LF, CR
// as CR NUL), converted in the buffer it is read into. A transfer's content
// holds no buffer of its own, whatever its mode and its file's size; only
// where earlier netascii reads ended.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/tftp/tftp_root.h"

namespace tolmira::tftp {

class TransferContent {
 public:
  static TransferContent Octet(RootFile file);
  static TransferContent Netascii(RootFile file);

  // The number of bytes sent, when it is known before sending: the file's
  // size in octet mode. The netascii form grows by the file's line breaks,
  // which are counted only as they are sent.
  std::optional<std::uint64_t> size() const;
  // Fills `out` from `offset`; the number of bytes filled, fewer only at the
  // end or after a read error. Reads go forwards, or back to an offset not
  // yet released.
  std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out);
  // Nothing before `offset` will be read again.
  void release(std::uint64_t offset);

 private:
  // A point of the netascii form: `sent` bytes of it come from the file's
  // first `consumed` bytes, and `owed` is the second byte of an expansion
  // whose first byte ended the previous read (-1 when none is owed).
  struct Mark {
    std::uint64_t sent = 0;
    std::uint64_t consumed = 0;
    int owed = -1;
  };

  TransferContent(RootFile file, bool netascii) : file_(std::move(file)), netascii_(netascii) {}

  std::size_t readFile(std::uint64_t offset, std::span<std::uint8_t> out) const;
  // Converts from `mark` on into `out` (nothing when `out` is empty), moving
  // the mark; the number of bytes filled.
  std::size_t convert(Mark& mark, std::span<std::uint8_t> out);

  RootFile file_;
  bool netascii_;
  // Netascii only: where earlier reads ended, in order; a read starts from
  // the last mark at or before its offset.
  std::vector<Mark> marks_{Mark{}};
};

}  // namespace tolmira::tftp
