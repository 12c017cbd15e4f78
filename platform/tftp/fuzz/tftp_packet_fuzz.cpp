// Fuzz entry for the TFTP codec: any bytes must decode without fault, a
// decoded request must encode back to a request that decodes the same, and
// its answer stays within the server's limits.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/tftp/tftp_options.h"
#include "platform/tftp/tftp_packet.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolmira::tftp;
  const std::span<const std::uint8_t> input(data, size);
  if (const auto request = DecodeRequest(input)) {
    require(DecodeRequest(EncodeRequest(*request)) == request);
    const TransferSettings settings = NegotiateOptions(request->options, size);
    require(settings.blockSize >= kMinBlockSize && settings.blockSize <= kMaxBlockSize);
    require(settings.windowSize >= 1 && settings.windowSize <= kMaxWindowSize);
    // Each of the four known options is answered once at most.
    require(settings.accepted.size() <= 4);
  }
  if (const auto ack = DecodeAck(input)) require(EncodeAck(ack->block) == Bytes(input.begin(), input.begin() + 4));
  if (const auto data = DecodeData(input)) require(EncodeData(data->block, data->payload) == Bytes(input.begin(), input.end()));
  DecodeError(input);
  if (const auto options = DecodeOack(input)) require(DecodeOack(EncodeOack(*options)) == options);
  return 0;
}
