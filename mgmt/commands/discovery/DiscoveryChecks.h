#pragma once
// What discovery asks a found terminal of the main family before it hands
// the terminal to the caller: whether it answers, which operating system it
// runs and which OEM and platform it was built for. Each routine returns 1
// or 0 (err then says why, where a step reports it).
#include <cstdint>
#include <string>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"

// The OEM ids a caller wants. When oemIds[0] is kSingleUnitMode the call
// looks at one given unit and the list is not read.
struct DiscoveryFilter {
  std::int32_t* oemIds;
  std::int32_t count;
};
inline constexpr std::int32_t kSingleUnitMode = 9999;

// 1 when the terminal answers a GET of its build number.
int IsUnitAlive(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);
// The operating-system description (EntOidOS) into os.
int GetUnitOS(MacIpEntry* unit, InitStruct* init, std::string& os, ErrorStruct* err);
// The OEM id into id (9999: not determined, -1: none); 1 when it is valid.
int GetOemId(MacIpEntry* unit, InitStruct* init, int* id, ErrorStruct* err);
// The platform id into id; 1 when it is determined.
int GetPlatformId(MacIpEntry* unit, InitStruct* init, int* id, ErrorStruct* err);
// 1 when the unit is a wanted main-family unit: in queue mode its
// description contains an entry of the null-terminated list (the first such
// entry goes to matched) and its OEM id is none or one of the filter's; in
// single-unit mode any valid OEM id will do.
int MatchOsAndOem(MacIpEntry* unit, InitStruct* init, const DiscoveryFilter* filter, char* const* list,
                  std::string& matched, int* oemId, ErrorStruct* err);
// 1 when the list holds "CE" (any case).
int IsCEInList(char* const* list);
