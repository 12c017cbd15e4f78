#pragma once
// Option negotiation of a read request: blksize (RFC 2348), tsize and
// timeout (RFC 2349), windowsize (RFC 7440). Options the server does not
// know, or whose value is out of range, are left out of the answer; values
// above the server's limits are lowered to them. An option named again in the
// same request is answered once: its first occurrence counts, the others are
// ignored, so that a request cannot make the answer grow.
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/tftp/tftp_packet.h"

namespace tolmira::tftp {

inline constexpr std::size_t kDefaultBlockSize = 512;
inline constexpr std::size_t kMinBlockSize = 8;
inline constexpr std::size_t kMaxBlockSize = 65464;
inline constexpr std::size_t kMaxWindowSize = 64;
inline constexpr std::chrono::seconds kDefaultTimeout{2};
// The longest timeout a client may ask for. RFC 2349 allows up to 255
// seconds and has the server answer the value asked or leave the option
// out, so a longer one is left out and the default applies: with a packet
// sent at most six times, a client that stops answering frees its transfer
// within a minute, not after the 25 minutes that 255 seconds would allow.
// Boot loaders ask for a few seconds, if at all.
inline constexpr std::chrono::seconds kMaxTimeout{10};
// The longest a transfer may last, however its client acknowledges: a boot
// file of hundreds of megabytes moves in well under a minute on a boot
// network, and a client that trickles acknowledgements to keep its transfer
// going is cut off here.
inline constexpr std::chrono::minutes kMaxTransferTime{10};

struct TransferSettings {
  std::size_t blockSize = kDefaultBlockSize;
  std::size_t windowSize = 1;
  std::chrono::seconds timeout = kDefaultTimeout;
  std::chrono::milliseconds lifetime = kMaxTransferTime;
  // The options accepted, in the order asked, for the OACK; empty when the
  // transfer starts with data at once.
  Options accepted;
};

// The settings of a read that sends `size` bytes; tsize is answered only
// when that size is known.
TransferSettings NegotiateOptions(const Options& requested, std::optional<std::uint64_t> size);

}  // namespace tolmira::tftp
