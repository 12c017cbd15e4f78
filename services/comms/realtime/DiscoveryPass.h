#pragma once
// The DiscoverClients action of the client-communications service (agent
// terminals by UDP broadcast or by a TCP walk over address ranges, managed
// terminals through the management library) and the service's subnet list,
// which every part of the service uses as its broadcast list.
#include <cstddef>
#include <string_view>
#include <string>
#include <vector>

#include "mgmt/commands/MGTRecords.h"

// One address range of selectedips.txt or ipranges.txt is the wide IPRange of
// the management library (IPRangeW): the first and the last IPv4 address as
// dotted text (at most 15 characters each). The ranges, as a null-terminated
// array of pointers, are the library's range list (RangeList).
using RangeList = std::vector<IPRangeW>;

// One address line of selectedips.txt in its address form (at most 19
// characters).
struct AddressLine {
  wchar_t text[20] = {};
};
// The address lines; as a null-terminated array of pointers they are a
// broadcast list (SubnetList).
using SubnetList = std::vector<AddressLine>;

// The DiscoverClients real-time action; arg1 and arg2 are ARG1 and ARG2 of
// the RTPEND row (null counts as empty). Runs on the com_service thread.
void DiscoverClients(long db, const wchar_t* arg1, const wchar_t* arg2);

// Reads selectedips.txt of the master share into one of the two lists, by
// the form of the file: the number of ranges or lines read; 0 when there is
// nothing to read; -1 on a read failure. Both lists are emptied first.
int ReadSelectedIPs(long db, RangeList& ranges, SubnetList& lines);

// Splits a text in the ranges form (start, comma, end per line) into ranges;
// lines without a comma, or whose addresses are not dotted IPv4 texts of at
// most 15 characters, are skipped. Also the reader of ipranges.txt.
RangeList ParseRangeLines(std::string_view text);
// Splits a text in the address form into address lines; lines that are no
// dotted IPv4 text are skipped.
SubnetList ParseAddressLines(std::string_view text);

// Connects to the agent port of every address of the ranges and collects
// the client information of each agent that answers.
void IPRangeWalk(long db, const RangeList& ranges);

// Broadcasts the agent discovery to the lines (the subnet list when there
// are none), then collects the client information of what answered.
void DiscoverAgentsByBroadcast(long db, bool newOnly, const SubnetList& lines);

// 0 when the 12-byte MAC is in the ascending list of count MACs (12 bytes
// each), non-zero otherwise.
int FindMacInList(const char* mac, const char* list, int count);

// Fills the service's subnet list anew from table SUBNET; true on success.
bool RebuildSubnetList(long db);

// The subnet list as a null-terminated array; never null. Valid on the
// com_service thread until the next RebuildSubnetList; other threads take
// a copy with CopySubnetList.
const wchar_t* const* GetSubnetArray();

// A copy of the subnet list's texts, safe to take from any thread.
std::vector<std::wstring> CopySubnetList();
