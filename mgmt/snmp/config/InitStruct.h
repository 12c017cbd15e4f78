#pragma once
// The working parameter block of the management libraries in its 8-bit
// form, as Cobbrel and Nostel take it. Its first 27 fields are the leading
// fields of the services' parameter record; the two list pointers are filled
// only in copies fetched from the management service.
#include <cstddef>
#include <cstdint>

// One address range of a discovery: two dotted-quad texts.
struct IPRange {
  char begin[16];
  char end[16];
};
static_assert(sizeof(IPRange) == 32);

struct InitStruct {
  char DBNAME[12];
  std::int32_t POLLINTR;
  std::int32_t POLLINTP;
  std::int32_t UPDTHRD;
  std::int32_t RUNONCE;
  char SWREPPATH[384];  // repository folder: MGT.INI and the MAC:IP list files
  char SWREPUSR[129];
  char SWREPPWD[129];   // scrambled until MGTInit, plain afterwards
  char UPDSID[130];
  std::int32_t AUTOREFRESH;
  std::int32_t NEXTBOOT;
  std::int32_t DEFIMAGE;
  std::int32_t WOLDELAY;
  std::int32_t WOLMAXRTRY;
  std::int32_t CLIENTSEC;
  std::int32_t SWCOMPRESS;
  std::int32_t IMPORTFLAG;
  std::int32_t IMPTPOLL;
  std::int32_t SNMPQRYRTRY;
  std::int32_t SNMPQRYTIMEOUT;  // seconds until MGTInit, milliseconds afterwards
  char SNMPSETCMNT[17];
  char SNMPGETCMNT[17];
  char FTPPATH[513];
  char FTPUSR[129];
  char FTPPWD[129];     // scrambled until MGTInit, plain afterwards
  std::int32_t RECONCILETIME;
  std::int32_t IMMDRECONCILE;
  // Null-terminated lists; a null pointer is an empty list.
  char** SubnetList;
  IPRange** RangeList;
};

// The 27 leading fields, the block that crosses to the management service.
inline constexpr std::size_t kInitStructWireSize = offsetof(InitStruct, IMMDRECONCILE) + sizeof(std::int32_t);
static_assert(kInitStructWireSize == 1660, "the 27 leading fields take 1660 bytes");
static_assert(offsetof(InitStruct, FTPPWD) + sizeof(InitStruct::FTPPWD) == 1649);
static_assert(offsetof(InitStruct, RECONCILETIME) == 1652);
