#include "mgmt/commands/rpc/MGTRpcMessages.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/rpc/marshal.h"

namespace {

using tolmira::rpc::Reader;
using tolmira::rpc::Writer;

constexpr std::size_t kMaxArrayLength = std::numeric_limits<std::int16_t>::max();

// An int16 length, then the bytes; an array beyond the int16 range is cut.
void PutArray(Writer& writer, std::span<const std::uint8_t> bytes) {
  const std::size_t length = std::min(bytes.size(), kMaxArrayLength);
  writer.put_i16(static_cast<std::int16_t>(length));
  writer.put_bytes(bytes.first(length));
}

bool GetArray(Reader& reader, std::size_t max_length, std::span<const std::uint8_t>& out) {
  std::int16_t length = 0;
  if (!reader.get_i16(length)) return false;
  if (length < 0 || static_cast<std::size_t>(length) > max_length) {
    reader.fail();
    return false;
  }
  return reader.get_view(static_cast<std::size_t>(length), out);
}

// An array that must have exactly its record's size.
template <std::size_t N>
bool GetFixedArray(Reader& reader, std::array<std::uint8_t, N>& out) {
  std::span<const std::uint8_t> bytes;
  if (!GetArray(reader, N, bytes)) return false;
  if (bytes.size() != N) {
    reader.fail();
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

void PutError(Writer& writer, const ErrorStruct& err) { PutArray(writer, EncodeErrorRecord(err)); }

void GetError(Reader& reader, ErrorStruct& err) {
  ErrorRecordBytes record{};
  if (GetFixedArray(reader, record)) err = DecodeErrorRecord(record);
}

void PutBlob(Writer& writer, const MGTBlob& blob) {
  writer.put_u8(blob ? 1 : 0);
  if (blob) PutArray(writer, *blob);
}

void GetBlob(Reader& reader, MGTBlob& blob) {
  std::uint8_t present = 0;
  if (!reader.get_u8(present)) return;
  if (present > 1) {
    reader.fail();
    return;
  }
  blob.reset();
  std::span<const std::uint8_t> bytes;
  if (present == 1 && GetArray(reader, kMaxArrayLength, bytes)) blob = MGTBytes(bytes.begin(), bytes.end());
}

void GetBytes(Reader& reader, std::size_t max_length, MGTBytes& out) {
  std::span<const std::uint8_t> bytes;
  if (GetArray(reader, max_length, bytes)) out.assign(bytes.begin(), bytes.end());
}

void PutAddress(Writer& writer, std::uint32_t address) {
  std::array<std::uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), &address, bytes.size());
  writer.put_bytes(bytes);
}

void GetAddress(Reader& reader, std::uint32_t& address) {
  std::array<std::uint8_t, 4> bytes{};
  if (reader.get_bytes(bytes)) std::memcpy(&address, bytes.data(), bytes.size());
}

void PutTrapSearch(Writer& writer, const TrapSearch& search) { PutArray(writer, EncodeTrapSearch(search)); }

void GetTrapSearch(Reader& reader, TrapSearch& search) {
  TrapSearchBytes bytes{};
  if (GetFixedArray(reader, bytes)) search = DecodeTrapSearch(bytes);
}

template <typename Message, typename Read>
bool Decode(std::span<const std::uint8_t> bytes, Message& message, Read read) {
  Reader reader(bytes);
  Message decoded;
  read(reader, decoded);
  if (!reader.finished()) return false;
  message = std::move(decoded);
  return true;
}

}  // namespace

MGTBytes EncodeMessage(const MGTInitRequest& message) {
  Writer writer;
  PutArray(writer, message.block);
  PutArray(writer, message.subnets);
  PutArray(writer, message.ranges);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, MGTInitRequest& message) {
  return Decode(bytes, message, [](Reader& reader, MGTInitRequest& m) {
    GetFixedArray(reader, m.block);
    GetBytes(reader, kMaxArrayLength, m.subnets);
    GetBytes(reader, kMaxArrayLength, m.ranges);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const GetInitRequest& message) {
  Writer writer;
  writer.put_i16(message.length);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, GetInitRequest& message) {
  return Decode(bytes, message, [](Reader& reader, GetInitRequest& m) {
    reader.get_i16(m.length);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const GetInitReply& message) {
  Writer writer;
  writer.put_i32(message.result);
  PutArray(writer, message.block);
  PutBlob(writer, message.subnets);
  PutBlob(writer, message.ranges);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, GetInitReply& message) {
  return Decode(bytes, message, [](Reader& reader, GetInitReply& m) {
    reader.get_i32(m.result);
    GetBytes(reader, kParameterBlockSize, m.block);
    GetBlob(reader, m.subnets);
    GetBlob(reader, m.ranges);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const StartDiscoverRequest& message) {
  Writer writer;
  writer.put_i16(message.mode);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, StartDiscoverRequest& message) {
  return Decode(bytes, message, [](Reader& reader, StartDiscoverRequest& m) {
    reader.get_i16(m.mode);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const ErrorOnlyRequest& message) {
  Writer writer;
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, ErrorOnlyRequest& message) {
  return Decode(bytes, message, [](Reader& reader, ErrorOnlyRequest& m) { GetError(reader, m.err); });
}

MGTBytes EncodeMessage(const ResultReply& message) {
  Writer writer;
  writer.put_i32(message.result);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, ResultReply& message) {
  return Decode(bytes, message, [](Reader& reader, ResultReply& m) {
    reader.get_i32(m.result);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const MACtoIPRequest& message) {
  Writer writer;
  writer.put_bytes(message.mac);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, MACtoIPRequest& message) {
  return Decode(bytes, message, [](Reader& reader, MACtoIPRequest& m) {
    reader.get_bytes(m.mac);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const MACtoIPReply& message) {
  Writer writer;
  writer.put_i32(message.result);
  PutAddress(writer, message.address);
  writer.put_i32(message.time);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, MACtoIPReply& message) {
  return Decode(bytes, message, [](Reader& reader, MACtoIPReply& m) {
    reader.get_i32(m.result);
    GetAddress(reader, m.address);
    reader.get_i32(m.time);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const GetNextDiscoverRequest& message) {
  Writer writer;
  PutArray(writer, message.buffer);
  writer.put_i16(message.first);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, GetNextDiscoverRequest& message) {
  return Decode(bytes, message, [](Reader& reader, GetNextDiscoverRequest& m) {
    GetFixedArray(reader, m.buffer);
    reader.get_i16(m.first);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const GetNextDiscoverReply& message) {
  Writer writer;
  writer.put_i32(message.result);
  writer.put_bytes(message.mac);
  PutAddress(writer, message.address);
  writer.put_i32(message.time);
  PutArray(writer, message.buffer);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, GetNextDiscoverReply& message) {
  return Decode(bytes, message, [](Reader& reader, GetNextDiscoverReply& m) {
    reader.get_i32(m.result);
    reader.get_bytes(m.mac);
    GetAddress(reader, m.address);
    reader.get_i32(m.time);
    GetFixedArray(reader, m.buffer);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const GetTrapRequest& message) {
  Writer writer;
  writer.put_bytes(message.mac);
  PutTrapSearch(writer, message.search);
  writer.put_i16(message.first);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, GetTrapRequest& message) {
  return Decode(bytes, message, [](Reader& reader, GetTrapRequest& m) {
    reader.get_bytes(m.mac);
    GetTrapSearch(reader, m.search);
    reader.get_i16(m.first);
    GetError(reader, m.err);
  });
}

MGTBytes EncodeMessage(const GetTrapReply& message) {
  Writer writer;
  writer.put_i32(message.result);
  PutArray(writer, EncodeTrapEntry(message.entry));
  PutTrapSearch(writer, message.search);
  PutError(writer, message.err);
  return writer.take();
}

bool DecodeMessage(std::span<const std::uint8_t> bytes, GetTrapReply& message) {
  return Decode(bytes, message, [](Reader& reader, GetTrapReply& m) {
    reader.get_i32(m.result);
    TrapEntryBytes entry{};
    if (GetFixedArray(reader, entry)) m.entry = DecodeTrapEntry(entry);
    GetTrapSearch(reader, m.search);
    GetError(reader, m.err);
  });
}
