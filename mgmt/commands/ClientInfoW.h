#pragma once
// The client record in the wide form that the services pass: the fields of
// tag_CLIENTINFOA in the same order and widths, each text field of wide
// characters.
#include <cstdint>

#include "mgmt/termcfg/ClientInfoA.h"

struct tag_CLIENTINFOW {
  wchar_t CLMACADD[13];
  wchar_t CLNAME[65];
  wchar_t IPADDR[16];
  wchar_t IPTYPE[51];
  wchar_t OS[17];
  wchar_t IMAGE[129];
  wchar_t OSLICKEY[51];
  wchar_t OSLICNAM[51];
  wchar_t OSLICORG[51];
  std::int32_t FLASHSZ;
  wchar_t FLASHMFG[129];
  std::int32_t MEM;
  wchar_t GROUP1[129];
  wchar_t GROUP2[129];
  wchar_t GROUP3[129];
  wchar_t GROUP4[129];
  wchar_t GROUP5[129];
  wchar_t GROUP6[129];
  std::int32_t LASTDATETIME;
  wchar_t ICAVERSION[129];
  wchar_t RDPVERSION[129];
  wchar_t AGENTVERSION[129];
  wchar_t TASKBARVERSION[129];
  wchar_t IPSTACKVERSION[129];
  wchar_t SUBNET[16];
  wchar_t PLATFORM[21];
  wchar_t SERIALNUM[51];
  wchar_t LOCATION[129];
  wchar_t CONTACT[129];
  wchar_t CUSTOM1[129];
  wchar_t CUSTOM2[129];
  wchar_t CUSTOM3[129];
  std::int32_t CLIENTID;
  wchar_t MGMTTYPE[11];
  wchar_t SUBNETMASK[16];
  wchar_t GATEWAY[16];
  wchar_t NTWRKSPEED[16];
  wchar_t DEFDOMAIN[129];
  std::int32_t DNS;
  wchar_t DNS1[16];
  wchar_t DNS2[16];
  std::int32_t WINS;
  wchar_t WINS1[16];
  wchar_t WINS2[16];
  wchar_t VERSION[51];
  wchar_t MODDATE[33];
};

// The wide form of a filled record, field by field.
tag_CLIENTINFOW WidenClientInfo(const tag_CLIENTINFOA& record);
