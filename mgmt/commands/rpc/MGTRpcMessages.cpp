/*
 * Encodes and decodes each MGTRpc request and reply through one Visit overload per message, which
 * names its fields in wire order against either an Encoder or a Decoder. Because the same field
 * list serves both directions, the order on the wire cannot differ between encoding and decoding.
 * Encode runs the visit and then appends the error record. Decode does the same into a fresh
 * message and keeps it only when the reader has finished the input. The public EncodeMessage and
 * DecodeMessage overloads each forward to these two templates.
 */
#include "mgmt/commands/rpc/MGTRpcMessages.h"

#include <concepts>
#include <type_traits>

#include "mgmt/commands/rpc/MGTRpcCoders.h"

namespace {

using mgtrpc::Decoder;
using mgtrpc::Encoder;

// A message of type Message, read-only when encoding.
template <class T, class Message>
concept Is = std::same_as<std::remove_const_t<T>, Message>;

// Both converters of the trap search record are passed, so the one call serves an Encoder and a
// Decoder alike.
void Search(auto& coder, auto& search) { coder.record(search, EncodeTrapSearch, DecodeTrapSearch); }

// One visit function per message: its fields in their order on the wire,
// before the error record that ends every message.

void Visit(auto& c, Is<MGTInitRequest> auto& m) {
  // Each array goes with its int16 length, as the message header describes for byte arrays.
  c.array(m.block);
  c.array(m.subnets);
  c.array(m.ranges);
}

void Visit(auto& c, Is<GetInitRequest> auto& m) { c.number(m.length); }

void Visit(auto& c, Is<GetInitReply> auto& m) {
  c.number(m.result);
  // Here the extra argument bounds the block at kParameterBlockSize rather than fixing its length,
  // matching the "at most 1660" rule for GetInit_RPC replies.
  c.array(m.block, kParameterBlockSize);
  // The returned lists are blobs: a presence byte first, so an absent list (a null pointer on the
  // service side) survives the round trip.
  c.blob(m.subnets);
  c.blob(m.ranges);
}

void Visit(auto& c, Is<StartDiscoverRequest> auto& m) { c.number(m.mode); }

// The request has no fields of its own; its only content is the error record that Encode and
// Decode add.
void Visit(auto&, Is<ErrorOnlyRequest> auto&) {}

void Visit(auto& c, Is<ResultReply> auto& m) { c.number(m.result); }

// The MAC travels as its six raw bytes, without a length in front.
void Visit(auto& c, Is<MACtoIPRequest> auto& m) { c.raw(m.mac); }

void Visit(auto& c, Is<MACtoIPReply> auto& m) {
  c.number(m.result);
  // The address keeps its network byte order on the wire, unlike the little-endian numbers around
  // it.
  c.address(m.address);
  c.number(m.time);
}

void Visit(auto& c, Is<GetNextDiscoverRequest> auto& m) {
  c.array(m.buffer);
  c.number(m.first);
}

void Visit(auto& c, Is<GetNextDiscoverReply> auto& m) {
  c.number(m.result);
  c.raw(m.mac);
  c.address(m.address);
  c.number(m.time);
  c.array(m.buffer);
}

void Visit(auto& c, Is<GetTrapRequest> auto& m) {
  c.raw(m.mac);
  Search(c, m.search);
  c.number(m.first);
}

void Visit(auto& c, Is<GetTrapReply> auto& m) {
  c.number(m.result);
  // The trap entry goes as a fixed record converted by its own encoder and decoder.
  c.record(m.entry, EncodeTrapEntry, DecodeTrapEntry);
  Search(c, m.search);
}

template <class Message>
MGTBytes Encode(const Message& message) {
  Encoder encoder;
  Visit(encoder, message);
  // The error record ends every message, after the fields of Visit.
  encoder.record(message.err, EncodeErrorRecord, DecodeErrorRecord);
  return encoder.take();
}

// The message is changed only when the whole input decodes.
template <class Message>
bool Decode(std::span<const std::uint8_t> bytes, Message& message) {
  tolmira::rpc::Reader reader(bytes);
  Decoder decoder(reader);
  // Decoding into a local copy leaves the caller's message untouched when the input is rejected.
  Message decoded;
  Visit(decoder, decoded);
  decoder.record(decoded.err, EncodeErrorRecord, DecodeErrorRecord);
  // finished() decides acceptance; when it is false, decoded is dropped and false is returned.
  if (!reader.finished()) return false;
  message = std::move(decoded);
  return true;
}

}  // namespace

// Each overload only instantiates Encode for its message type; adding a message needs a Visit
// overload plus one line here and one in the DecodeMessage block.
MGTBytes EncodeMessage(const MGTInitRequest& message) { return Encode(message); }
MGTBytes EncodeMessage(const GetInitRequest& message) { return Encode(message); }
MGTBytes EncodeMessage(const GetInitReply& message) { return Encode(message); }
MGTBytes EncodeMessage(const StartDiscoverRequest& message) { return Encode(message); }
MGTBytes EncodeMessage(const ErrorOnlyRequest& message) { return Encode(message); }
MGTBytes EncodeMessage(const ResultReply& message) { return Encode(message); }
MGTBytes EncodeMessage(const MACtoIPRequest& message) { return Encode(message); }
MGTBytes EncodeMessage(const MACtoIPReply& message) { return Encode(message); }
MGTBytes EncodeMessage(const GetNextDiscoverRequest& message) { return Encode(message); }
MGTBytes EncodeMessage(const GetNextDiscoverReply& message) { return Encode(message); }
MGTBytes EncodeMessage(const GetTrapRequest& message) { return Encode(message); }
MGTBytes EncodeMessage(const GetTrapReply& message) { return Encode(message); }

bool DecodeMessage(std::span<const std::uint8_t> bytes, MGTInitRequest& message) { return Decode(bytes, message); }
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetInitRequest& message) { return Decode(bytes, message); }
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetInitReply& message) { return Decode(bytes, message); }
bool DecodeMessage(std::span<const std::uint8_t> bytes, StartDiscoverRequest& message) {
  return Decode(bytes, message);
}
bool DecodeMessage(std::span<const std::uint8_t> bytes, ErrorOnlyRequest& message) { return Decode(bytes, message); }
bool DecodeMessage(std::span<const std::uint8_t> bytes, ResultReply& message) { return Decode(bytes, message); }
bool DecodeMessage(std::span<const std::uint8_t> bytes, MACtoIPRequest& message) { return Decode(bytes, message); }
bool DecodeMessage(std::span<const std::uint8_t> bytes, MACtoIPReply& message) { return Decode(bytes, message); }
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetNextDiscoverRequest& message) {
  return Decode(bytes, message);
}
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetNextDiscoverReply& message) {
  return Decode(bytes, message);
}
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetTrapRequest& message) { return Decode(bytes, message); }
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetTrapReply& message) { return Decode(bytes, message); }
