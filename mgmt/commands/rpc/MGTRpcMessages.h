#pragma once
// The request and reply of each MGTRpc operation, and their encoding. The
// result comes first in a reply, then the out arguments in their order.
// Every byte array is preceded by its int16 length, except the MACs (6
// bytes); a list that the service returns is a blob: a presence byte, then
// its int16 length and bytes. An address travels as its 4 bytes in network
// order; every other integer little-endian.
//
// Decoding accepts only a whole message: every fixed array of its own
// length (error record 140, trap entry 28, trap search 48, buffer 16,
// parameter block 1660, or at most 1660 in a GetInit_RPC reply), no
// negative length, no byte left over.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mgmt/commands/rpc/MGTRpcRecords.h"

using MGTBytes = std::vector<std::uint8_t>;
// A list returned by the service; nothing stands for a null pointer.
using MGTBlob = std::optional<MGTBytes>;

struct MGTInitRequest {
  ParameterBlock block{};
  MGTBytes subnets;
  MGTBytes ranges;
  ErrorStruct err{};
};

struct GetInitRequest {
  std::int16_t length = 0;
  ErrorStruct err{};
};

struct GetInitReply {
  std::int32_t result = 0;
  MGTBytes block;
  MGTBlob subnets;
  MGTBlob ranges;
  ErrorStruct err{};
};

struct StartDiscoverRequest {
  std::int16_t mode = 0;
  ErrorStruct err{};
};

// The request of GetDiscoverStatus_RPC, and the reply of the operations
// whose only out arguments are the result and the error record.
struct ErrorOnlyRequest {
  ErrorStruct err{};
};

struct ResultReply {
  std::int32_t result = 0;
  ErrorStruct err{};
};

struct MACtoIPRequest {
  MacAddress mac{};
  ErrorStruct err{};
};

struct MACtoIPReply {
  std::int32_t result = 0;
  std::uint32_t address = 0;  // as it lies in memory: network byte order
  std::int32_t time = 0;
  ErrorStruct err{};
};

using DiscoverBuffer = std::array<std::uint8_t, kDiscoverBufferSize>;

struct GetNextDiscoverRequest {
  DiscoverBuffer buffer{};
  std::int16_t first = 0;
  ErrorStruct err{};
};

struct GetNextDiscoverReply {
  std::int32_t result = 0;
  MacAddress mac{};
  std::uint32_t address = 0;  // network byte order
  std::int32_t time = 0;
  DiscoverBuffer buffer{};
  ErrorStruct err{};
};

struct GetTrapRequest {
  MacAddress mac{};
  TrapSearch search;
  std::int16_t first = 0;
  ErrorStruct err{};
};

struct GetTrapReply {
  std::int32_t result = 0;
  TrapEntry entry;
  TrapSearch search;
  ErrorStruct err{};
};

MGTBytes EncodeMessage(const MGTInitRequest& message);
MGTBytes EncodeMessage(const GetInitRequest& message);
MGTBytes EncodeMessage(const GetInitReply& message);
MGTBytes EncodeMessage(const StartDiscoverRequest& message);
MGTBytes EncodeMessage(const ErrorOnlyRequest& message);
MGTBytes EncodeMessage(const ResultReply& message);
MGTBytes EncodeMessage(const MACtoIPRequest& message);
MGTBytes EncodeMessage(const MACtoIPReply& message);
MGTBytes EncodeMessage(const GetNextDiscoverRequest& message);
MGTBytes EncodeMessage(const GetNextDiscoverReply& message);
MGTBytes EncodeMessage(const GetTrapRequest& message);
MGTBytes EncodeMessage(const GetTrapReply& message);

bool DecodeMessage(std::span<const std::uint8_t> bytes, MGTInitRequest& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetInitRequest& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetInitReply& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, StartDiscoverRequest& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, ErrorOnlyRequest& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, ResultReply& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, MACtoIPRequest& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, MACtoIPReply& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetNextDiscoverRequest& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetNextDiscoverReply& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetTrapRequest& message);
bool DecodeMessage(std::span<const std::uint8_t> bytes, GetTrapReply& message);
