#pragma once
// The interface MGTRpc between the management library (caller) and the
// management service (server): its identity, endpoint, operations and the
// records that travel in its byte arrays.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "platform/rpc/frame.h"

inline constexpr tolmira::rpc::InterfaceId kMGTRpcInterface{
    tolmira::com::make_guid("{7A3E91C4-2D58-4B0F-8C61-5E9F0D2B7A13}"), 1, 0};
inline constexpr std::string_view kMGTRpcProtocol = "ncacn_np";
inline constexpr std::string_view kMGTRpcEndpoint = "\\pipe\\Hovlet";
// The most calls the service serves at once.
inline constexpr unsigned kMGTRpcMaxCalls = 20;

enum MGTRpcOperation : std::uint16_t {
  kMGTInit_RPC = 0,
  kGetInit_RPC = 1,
  kStartDiscover_RPC = 2,
  kGetDiscoverStatus_RPC = 3,
  kMACtoIP_RPC = 4,
  kGetNextDiscover_RPC = 5,
  kGetTrap_RPC = 6,
  kStopServer_RPC = 7,
  kMGTRpcOperationCount = 8,
};

// The management codes of the interface's failures (type 1).
enum MGTRpcErrorCode : std::int32_t {
  kMgtRpcBindFailure = 1100,         // the caller could not make a binding
  kMgtNoInitialization = 3000,       // the service holds no parameters
  kMgtEmptyLists = 3001,             // the lists the request needs are empty
  kMgtNoAddressForMac = 3002,        // the MAC is not in the address table
  kMgtDiscoveryThreadFailed = 3003,  // the discovery could not be started
};

// Sizes of the byte arrays on the wire.
inline constexpr std::size_t kParameterBlockSize = kInitStructWireSize;  // 1660
inline constexpr std::size_t kErrorRecordSize = sizeof(ErrorStruct);     // 140
inline constexpr std::size_t kTrapEntrySize = 28;
inline constexpr std::size_t kTrapSearchSize = 48;
inline constexpr std::size_t kDiscoverBufferSize = 16;
inline constexpr std::size_t kMacSize = 6;

// The most entries a list carries, and the most characters of one subnet
// text or range address (a dotted quad has at most 15).
inline constexpr std::size_t kMaxListEntries = 127;
inline constexpr std::size_t kMaxAddressChars = 15;

using MacAddress = std::array<std::uint8_t, kMacSize>;

// One stored trap: MAC, generic and specific trap numbers, the extended
// code (0 = none), a reserved value (0) and the time the service received
// it, in seconds since 1970.
struct TrapEntry {
  MacAddress mac{};
  std::int32_t generic = 0;
  std::int32_t specific = 0;
  std::int32_t extended = 0;
  std::int32_t reserved = 0;
  std::int32_t time = 0;

  friend bool operator==(const TrapEntry&, const TrapEntry&) = default;
};

// The state of one search of the trap store. It belongs to the caller, who
// keeps it between the calls of one search and never interprets it; the
// service sets and advances it.
struct TrapSearch {
  std::int32_t byMac = 0;  // 1: only traps of mac
  MacAddress mac{};
  std::array<std::int32_t, 4> filter{};  // generic, specific, extended, reserved; -1 = any
  std::int32_t reserved = 0;
  std::uint64_t startSequence = 0;  // traps ever stored when the search began
  std::int32_t position = 0;        // the ring slot examined last
  std::uint32_t steps = 0;          // entries examined so far

  friend bool operator==(const TrapSearch&, const TrapSearch&) = default;
};
