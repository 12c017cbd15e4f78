#pragma once
// The client record of the management libraries: the services' client record
// (one row of CLIENTS) with 8-bit text and without its final DHCP field. The
// fields keep their order and character widths (terminator included).
#include <cstdint>

struct tag_CLIENTINFOA {
  char CLMACADD[13];  // 12 upper-case hexadecimal digits
  char CLNAME[65];
  char IPADDR[16];
  char IPTYPE[51];  // "DHCP" or "Static"
  char OS[17];
  char IMAGE[129];  // the terminal's build text
  char OSLICKEY[51];
  char OSLICNAM[51];
  char OSLICORG[51];
  std::int32_t FLASHSZ;  // megabytes
  char FLASHMFG[129];
  std::int32_t MEM;  // megabytes
  char GROUP1[129];
  char GROUP2[129];
  char GROUP3[129];
  char GROUP4[129];
  char GROUP5[129];
  char GROUP6[129];
  std::int32_t LASTDATETIME;  // seconds since 1970, local time; -1: no date
  char ICAVERSION[129];
  char RDPVERSION[129];
  char AGENTVERSION[129];
  char TASKBARVERSION[129];
  char IPSTACKVERSION[129];
  char SUBNET[16];
  char PLATFORM[21];
  char SERIALNUM[51];
  char LOCATION[129];
  char CONTACT[129];
  char CUSTOM1[129];
  char CUSTOM2[129];
  char CUSTOM3[129];
  std::int32_t CLIENTID;
  char MGMTTYPE[11];  // "MGT" for the SNMP-managed terminals
  char SUBNETMASK[16];
  char GATEWAY[16];
  char NTWRKSPEED[16];  // speed index text
  char DEFDOMAIN[129];
  std::int32_t DNS;
  char DNS1[16];
  char DNS2[16];
  std::int32_t WINS;
  char WINS1[16];
  char WINS2[16];
  char VERSION[51];
  char MODDATE[33];
};
