/*
 * Each constant names one CLIENTS column with its kind and, for text columns only, a width.
 * kColumns gathers the same constants in declaration order so that code can walk the columns in
 * schema order. A new column needs both its constant and its place in kColumns.
 */
#pragma once
// The columns of CLIENTS, the terminals, in the order of the schema. The
// widths are those the services' client record keeps; the console keeps
// every text whole.
#include "common/tables/table_column.h"

namespace tolmira::tables::clients {

inline constexpr std::wstring_view kTable = L"CLIENTS";

// Only text columns pass the third argument, the width; number, date and flag columns pass none.
inline constexpr Column CLMACADD{L"CLMACADD", ColumnKind::text, 12};
inline constexpr Column CLNAME{L"CLNAME", ColumnKind::text, 64};
inline constexpr Column IPADDR{L"IPADDR", ColumnKind::text, 15};
inline constexpr Column IPTYPE{L"IPTYPE", ColumnKind::text, 50};
// OS has width 16, the same as the OS column of DEFIMAGE.
inline constexpr Column OS{L"OS", ColumnKind::text, 16};
inline constexpr Column IMAGE{L"IMAGE", ColumnKind::text, 128};
inline constexpr Column OSLICKEY{L"OSLICKEY", ColumnKind::text, 50};
inline constexpr Column OSLICORG{L"OSLICORG", ColumnKind::text, 50};
inline constexpr Column OSLICNAM{L"OSLICNAM", ColumnKind::text, 50};
// FLASHSZ, MEM and CLIENTID are the only number columns of this table.
inline constexpr Column FLASHSZ{L"FLASHSZ", ColumnKind::number};
inline constexpr Column FLASHMFG{L"FLASHMFG", ColumnKind::text, 128};
inline constexpr Column MEM{L"MEM", ColumnKind::number};
// GROUP1 to GROUP6 each carry their own width of 128, so widening one leaves the others as they
// are.
inline constexpr Column GROUP1{L"GROUP1", ColumnKind::text, 128};
inline constexpr Column GROUP2{L"GROUP2", ColumnKind::text, 128};
inline constexpr Column GROUP3{L"GROUP3", ColumnKind::text, 128};
inline constexpr Column GROUP4{L"GROUP4", ColumnKind::text, 128};
inline constexpr Column GROUP5{L"GROUP5", ColumnKind::text, 128};
inline constexpr Column GROUP6{L"GROUP6", ColumnKind::text, 128};
// LASTDATETIME is the only date column of this table.
inline constexpr Column LASTDATETIME{L"LASTDATETIME", ColumnKind::date};
inline constexpr Column ICAVERSION{L"ICAVERSION", ColumnKind::text, 128};
inline constexpr Column RDPVERSION{L"RDPVERSION", ColumnKind::text, 128};
inline constexpr Column AGENTVERSION{L"AGENTVERSION", ColumnKind::text, 128};
inline constexpr Column TASKBARVERSION{L"TASKBARVERSION", ColumnKind::text, 128};
inline constexpr Column IPSTACKVERSION{L"IPSTACKVERSION", ColumnKind::text, 128};
inline constexpr Column SUBNET{L"SUBNET", ColumnKind::text, 15};
inline constexpr Column PLATFORM{L"PLATFORM", ColumnKind::text, 20};
inline constexpr Column SERIALNUM{L"SERIALNUM", ColumnKind::text, 50};
inline constexpr Column LOCATION{L"LOCATION", ColumnKind::text, 128};
inline constexpr Column CONTACT{L"CONTACT", ColumnKind::text, 128};
inline constexpr Column CUSTOM1{L"CUSTOM1", ColumnKind::text, 128};
inline constexpr Column CUSTOM2{L"CUSTOM2", ColumnKind::text, 128};
inline constexpr Column CUSTOM3{L"CUSTOM3", ColumnKind::text, 128};
inline constexpr Column CLIENTID{L"CLIENTID", ColumnKind::number};
inline constexpr Column MGMTTYPE{L"MGMTTYPE", ColumnKind::text, 10};
inline constexpr Column SUBNETMASK{L"SUBNETMASK", ColumnKind::text, 15};
inline constexpr Column GATEWAY{L"GATEWAY", ColumnKind::text, 15};
inline constexpr Column NTWRKSPEED{L"NTWRKSPEED", ColumnKind::text, 15};
inline constexpr Column DEFDOMAIN{L"DEFDOMAIN", ColumnKind::text, 128};
// DNS and WINS are the only flag columns here, each placed just before its two text columns, DNS1
// and DNS2 or WINS1 and WINS2.
inline constexpr Column DNS{L"DNS", ColumnKind::flag};
inline constexpr Column DNS1{L"DNS1", ColumnKind::text, 15};
inline constexpr Column DNS2{L"DNS2", ColumnKind::text, 15};
inline constexpr Column WINS{L"WINS", ColumnKind::flag};
inline constexpr Column WINS1{L"WINS1", ColumnKind::text, 15};
inline constexpr Column WINS2{L"WINS2", ColumnKind::text, 15};
inline constexpr Column VERSION{L"VERSION", ColumnKind::text, 50};
// MODDATE is declared as a text column 32 wide, not as a date.
inline constexpr Column MODDATE{L"MODDATE", ColumnKind::text, 32};
inline constexpr Column DHCP{L"DHCP", ColumnKind::text, 15};

// 47 entries, the constants above in declaration order; moving or leaving out one here changes the
// order walked through kColumns while the constants stay unchanged.
inline constexpr Column kColumns[] = {
    CLMACADD, CLNAME, IPADDR, IPTYPE, OS, IMAGE, OSLICKEY, OSLICORG, OSLICNAM, FLASHSZ, FLASHMFG, MEM, GROUP1,
    GROUP2, GROUP3, GROUP4, GROUP5, GROUP6, LASTDATETIME, ICAVERSION, RDPVERSION, AGENTVERSION, TASKBARVERSION,
    IPSTACKVERSION, SUBNET, PLATFORM, SERIALNUM, LOCATION, CONTACT, CUSTOM1, CUSTOM2, CUSTOM3, CLIENTID, MGMTTYPE,
    SUBNETMASK, GATEWAY, NTWRKSPEED, DEFDOMAIN, DNS, DNS1, DNS2, WINS, WINS1, WINS2, VERSION, MODDATE, DHCP};

}  // namespace tolmira::tables::clients
