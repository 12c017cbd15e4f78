#pragma once
// The service's address table of the managed terminals (MAC to IPv4
// address, one entry per MAC) and its queue of new units, which collects
// the terminals seen while a discovery pass runs. Both share one lock with
// the running flag of the pass; MACs are ordered by their bytes as unsigned
// values. Addresses are in network byte order. The table lives from
// InitMacIpTable to TermMacIpTable; before and after, nothing is entered.
#include <cstdint>

#include "mgmt/commands/rpc/MGTRpcInterface.h"

// Creates the table and the queue, both empty.
void InitMacIpTable();
// Empties both and marks the table as not initialised.
void TermMacIpTable();
// Empties the table and the queue; the table stays initialised.
void ClearMacIpTable();

// Enters the terminal, or replaces the address of its MAC: 1, or 0 when the
// table is not initialised. While a pass runs, a MAC not queued yet is
// queued with the address. The time is not kept.
int AddMacIpToTable(const MacAddress& mac, std::uint32_t address, std::int32_t time);
// As AddMacIpToTable, except that a MAC already in the table keeps its
// address (0 then).
int PreloadMacIp(const MacAddress& mac, std::uint32_t address, std::int32_t time);
// 1 with the address and the current time when the MAC is in the table.
int LookupMacIp(const MacAddress& mac, std::uint32_t* address, std::int32_t* time);
// 1 with the queued unit of the smallest MAC, taken out of the queue; 2
// when the queue is empty and a pass runs; 3 when it is empty and none runs.
int GetNextDiscoveredUnit(MacAddress* mac, std::uint32_t* address);

// Empties the queue and sets the running flag; clears the flag.
void BeginDiscoveryPass();
void EndDiscoveryPass();
