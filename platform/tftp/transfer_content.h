#pragma once
// The bytes a read transfer sends: the file as it is (octet mode), or its
// netascii form (LF sent as CR LF, CR as CR NUL), made in memory.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/tftp/tftp_root.h"

namespace tolmira::tftp {

class TransferContent {
 public:
  static TransferContent Octet(RootFile file);
  // Nothing readable gives empty content.
  static TransferContent Netascii(RootFile file);

  std::uint64_t size() const { return size_; }
  // Fills `out` from `offset`; the number of bytes read (fewer at the end,
  // or after a read error).
  std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const;

 private:
  TransferContent(RootFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  RootFile file_;
  std::uint64_t size_;
  std::vector<std::uint8_t> converted_;  // netascii only
  bool inMemory_ = false;
};

}  // namespace tolmira::tftp
