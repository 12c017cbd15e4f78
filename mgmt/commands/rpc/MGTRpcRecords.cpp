/*
 * Converts InitStruct, error records, trap entries and trap searches to and from fixed-size byte
 * arrays, using the Writer and Reader of tolmira::rpc. Each encoder writes its fields one by one,
 * and Finish then copies the writer's bytes into an array of the record's size. Texts travel at
 * full field width through PutText and GetText. The parameter block follows the order of
 * VisitInitFields and aligns every number to 4 bytes, and its decoder skips the same padding.
 */
#include "mgmt/commands/rpc/MGTRpcRecords.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "mgmt/commands/InitFields.h"
#include "platform/rpc/marshal.h"

namespace {

using tolmira::rpc::Reader;
using tolmira::rpc::Writer;

// strnlen bounded by N means an unterminated field sends all N bytes; bytes after the terminator
// are sent as zeros, whatever the field held there.
template <std::size_t N>
void PutText(Writer& writer, const char (&field)[N]) {
  std::array<std::uint8_t, N> bytes{};
  const std::size_t length = strnlen(field, N);
  std::memcpy(bytes.data(), field, length);
  writer.put_bytes(bytes);
}

template <std::size_t N>
void GetText(Reader& reader, char (&field)[N]) {
  std::array<std::uint8_t, N> bytes{};
  reader.get_bytes(bytes);
  std::memcpy(field, bytes.data(), N);
  // Forces a terminator into the last position, so a field whose N bytes hold no NUL still ends
  // inside the array.
  field[N - 1] = '\0';
}

template <std::size_t N>
std::array<std::uint8_t, N> Finish(const Writer& writer) {
  std::array<std::uint8_t, N> bytes{};
  // Pads a short writer with zeros and cuts a long one: 130 written bytes into a 140-byte record
  // leave the last 10 zero.
  std::copy_n(writer.bytes().begin(), std::min(N, writer.bytes().size()), bytes.begin());
  return bytes;
}

}  // namespace

// The block is the record's memory image: the fields in order, each number
// at a multiple of 4 after zero padding.
ParameterBlock EncodeParameterBlock(const InitStruct& init) {
  Writer writer;
  VisitInitFields(
      [&](const auto& field) {
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
          PutText(writer, field);
        } else {
          while (writer.bytes().size() % 4 != 0) writer.put_u8(0);
          writer.put_i32(field);
        }
      },
      init);
  return Finish<kParameterBlockSize>(writer);
}

void DecodeParameterBlock(std::span<const std::uint8_t, kParameterBlockSize> block, InitStruct& init) {
  Reader reader(block);
  VisitInitFields(
      [&](auto& field) {
        // Reads in the same order and alignment that EncodeParameterBlock wrote, so both sides
        // agree on every offset.
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
          GetText(reader, field);
        } else {
          // A failed read leaves nothing remaining, which ends the padding.
          for (std::uint8_t padding = 0; (block.size() - reader.remaining()) % 4 != 0;) reader.get_u8(padding);
          reader.get_i32(field);
        }
      },
      init);
}

ErrorRecordBytes EncodeErrorRecord(const ErrorStruct& err) {
  Writer writer;
  writer.put_i32(err.type);
  writer.put_i32(err.code);
  PutText(writer, err.text);
  return Finish<kErrorRecordSize>(writer);
}

ErrorStruct DecodeErrorRecord(std::span<const std::uint8_t, kErrorRecordSize> bytes) {
  ErrorStruct err{};
  Reader reader(bytes);
  reader.get_i32(err.type);
  reader.get_i32(err.code);
  GetText(reader, err.text);
  return err;
}

TrapEntryBytes EncodeTrapEntry(const TrapEntry& entry) {
  Writer writer;
  writer.put_bytes(entry.mac);
  // Two zero bytes after the 6-byte MAC put the five int32 fields at offset 8; 8 + 5 × 4 gives the
  // 28 bytes of kTrapEntrySize.
  writer.put_u16(0);
  for (std::int32_t value : {entry.generic, entry.specific, entry.extended, entry.reserved, entry.time}) {
    writer.put_i32(value);
  }
  return Finish<kTrapEntrySize>(writer);
}

TrapEntry DecodeTrapEntry(std::span<const std::uint8_t, kTrapEntrySize> bytes) {
  TrapEntry entry;
  Reader reader(bytes);
  std::uint16_t padding = 0;
  reader.get_bytes(entry.mac);
  // The padding is read only to move past it; its value is discarded.
  reader.get_u16(padding);
  for (std::int32_t* value : {&entry.generic, &entry.specific, &entry.extended, &entry.reserved, &entry.time}) {
    reader.get_i32(*value);
  }
  return entry;
}

TrapSearchBytes EncodeTrapSearch(const TrapSearch& search) {
  Writer writer;
  writer.put_i32(search.byMac);
  writer.put_bytes(search.mac);
  // Offsets: byMac 0, MAC 4, padding 10, filter 12 to 27, reserved 28, the u64 at 32, position 40
  // and steps 44, for 48 bytes in all.
  writer.put_u16(0);
  for (std::int32_t value : search.filter) writer.put_i32(value);
  writer.put_i32(search.reserved);
  writer.put_u64(search.startSequence);
  writer.put_i32(search.position);
  writer.put_u32(search.steps);
  return Finish<kTrapSearchSize>(writer);
}

TrapSearch DecodeTrapSearch(std::span<const std::uint8_t, kTrapSearchSize> bytes) {
  TrapSearch search;
  Reader reader(bytes);
  std::uint16_t padding = 0;
  reader.get_i32(search.byMac);
  reader.get_bytes(search.mac);
  reader.get_u16(padding);
  for (std::int32_t& value : search.filter) reader.get_i32(value);
  reader.get_i32(search.reserved);
  reader.get_u64(search.startSequence);
  reader.get_i32(search.position);
  reader.get_u32(search.steps);
  return search;
}
