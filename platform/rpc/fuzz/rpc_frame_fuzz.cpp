// Fuzz entry for the call frames: any bytes must decode without fault, a
// frame that decodes must encode back to the same bytes, and typed reads of
// any body must stay inside it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/rpc/frame.h"
#include "platform/rpc/marshal.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads the body as a mix of every argument type; the reader must either
// account for every byte or refuse.
void read_arguments(std::span<const std::uint8_t> body) {
  tolmira::rpc::Reader reader(body);
  std::int16_t length = 0;
  std::int32_t number = 0;
  std::uint64_t wide = 0;
  std::span<const std::uint8_t> view;
  std::string text;
  tolmira::rpc::Bytes array;
  reader.get_i16(length);
  reader.get_view(length > 0 ? static_cast<std::size_t>(length) : 0, view);
  reader.get_i32(number);
  reader.get_u64(wide);
  reader.get_string(text, 512);
  reader.get_counted_bytes(array, tolmira::rpc::kMaxFrameBody);
  require(view.size() <= body.size() && text.size() <= 512 && array.size() <= body.size());
  require(reader.remaining() <= body.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolmira::rpc;
  const std::span<const std::uint8_t> input(data, size);

  const DecodedHeader head = decode_header(input);
  require((head.error == FrameError::truncated) == (size < kFrameHeaderSize));

  const DecodedFrame frame = decode_frame(input);
  if (frame.error == FrameError::none) {
    require(head.error == FrameError::none);
    require(frame.body.size() == frame.header.body_length && frame.body.size() <= kMaxFrameBody);
    const Bytes again = encode_frame(frame.header.kind, frame.header.interface, frame.header.operation, frame.body);
    require(std::equal(again.begin(), again.end(), input.begin(), input.end()));
    if (frame.header.kind == FrameKind::fault) decode_fault_body(frame.body);
    read_arguments(frame.body);
  } else {
    require(frame.body.empty());
  }
  read_arguments(input);
  return 0;
}
