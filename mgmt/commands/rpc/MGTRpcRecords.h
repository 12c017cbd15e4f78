#pragma once
// The wire forms of the records that MGTRpc carries in byte arrays. Each
// record is converted field by field, integers little-endian, texts as
// their fixed-width fields (zero after the text, the last character always
// a terminator when read); nothing is copied from memory as it lies.
#include <array>
#include <cstdint>
#include <span>

#include "mgmt/commands/rpc/MGTRpcInterface.h"

using ParameterBlock = std::array<std::uint8_t, kParameterBlockSize>;
using ErrorRecordBytes = std::array<std::uint8_t, kErrorRecordSize>;
using TrapEntryBytes = std::array<std::uint8_t, kTrapEntrySize>;
using TrapSearchBytes = std::array<std::uint8_t, kTrapSearchSize>;

// The first 27 fields of init (three zero bytes after FTPPWD); the list
// pointers do not travel.
ParameterBlock EncodeParameterBlock(const InitStruct& init);
// Fills the 27 fields of init from a block of kParameterBlockSize bytes;
// the list pointers are left as they are.
void DecodeParameterBlock(std::span<const std::uint8_t, kParameterBlockSize> block, InitStruct& init);

ErrorRecordBytes EncodeErrorRecord(const ErrorStruct& err);
ErrorStruct DecodeErrorRecord(std::span<const std::uint8_t, kErrorRecordSize> bytes);

// MAC, 2 bytes of padding, then the five int32 fields.
TrapEntryBytes EncodeTrapEntry(const TrapEntry& entry);
TrapEntry DecodeTrapEntry(std::span<const std::uint8_t, kTrapEntrySize> bytes);

// byMac, MAC, 2 bytes of padding, filter[4], reserved, the start sequence
// (uint64, low word first), position, steps.
TrapSearchBytes EncodeTrapSearch(const TrapSearch& search);
TrapSearch DecodeTrapSearch(std::span<const std::uint8_t, kTrapSearchSize> bytes);
