#pragma once
// Option negotiation of a read request: blksize (RFC 2348), tsize and
// timeout (RFC 2349), windowsize (RFC 7440). Options the server does not
// know, or whose value is out of range, are left out of the answer; values
// above the server's limits are lowered to them.
#include <chrono>
#include <cstdint>

#include "platform/tftp/tftp_packet.h"

namespace tolmira::tftp {

inline constexpr std::size_t kDefaultBlockSize = 512;
inline constexpr std::size_t kMinBlockSize = 8;
inline constexpr std::size_t kMaxBlockSize = 65464;
inline constexpr std::size_t kMaxWindowSize = 64;
inline constexpr std::chrono::seconds kDefaultTimeout{2};

struct TransferSettings {
  std::size_t blockSize = kDefaultBlockSize;
  std::size_t windowSize = 1;
  std::chrono::seconds timeout = kDefaultTimeout;
  // The options accepted, in the order asked, for the OACK; empty when the
  // transfer starts with data at once.
  Options accepted;
};

// The settings of a read of a file of `fileSize` bytes.
TransferSettings NegotiateOptions(const Options& requested, std::uint64_t fileSize);

}  // namespace tolmira::tftp
