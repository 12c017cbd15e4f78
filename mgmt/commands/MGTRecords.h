#pragma once
// The records that cross the management library's boundary, in both
// character widths. The 8-bit forms of the parameter block (InitStruct,
// IPRange) and of the error record (ErrorStruct) are Cobbrel's; the wide
// forms have the same fields with wchar_t in every text field, each field
// the same number of characters. The library is built once for each width
// (DUNFREL_WIDE selects the wide one); the *T names are the caller's forms
// of the build.
#include <cstddef>
#include <cstdint>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"

// One command for ProcCommand: the two-letter code, the one-character
// delimiter of the parameters, and the parameters joined by it (may be null).
struct CommandStruct {
  char code[3];
  char delimiter[129];
  char* params;
};

struct CommandStructW {
  wchar_t code[3];
  wchar_t delimiter[129];
  wchar_t* params;
};

struct IPRangeW {
  wchar_t begin[16];
  wchar_t end[16];
};

struct ErrorStructW {
  std::int32_t type;
  std::int32_t code;
  wchar_t text[132];
};

// The leading 27 fields of the services' parameter record, as the services
// pass it, then the two list pointers of copies fetched from the service.
struct InitStructW {
  wchar_t DBNAME[12];
  std::int32_t POLLINTR;
  std::int32_t POLLINTP;
  std::int32_t UPDTHRD;
  std::int32_t RUNONCE;
  wchar_t SWREPPATH[384];
  wchar_t SWREPUSR[129];
  wchar_t SWREPPWD[129];
  wchar_t UPDSID[130];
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
  std::int32_t SNMPQRYTIMEOUT;
  wchar_t SNMPSETCMNT[17];
  wchar_t SNMPGETCMNT[17];
  wchar_t FTPPATH[513];
  wchar_t FTPUSR[129];
  wchar_t FTPPWD[129];
  std::int32_t RECONCILETIME;
  std::int32_t IMMDRECONCILE;
  wchar_t** SubnetList;
  IPRangeW** RangeList;
};

// The layouts are fixed: callers in other libraries are built against them.
static_assert(offsetof(CommandStruct, delimiter) == 3 && offsetof(CommandStruct, params) == 136);
static_assert(offsetof(CommandStructW, delimiter) == 3 * sizeof(wchar_t));
static_assert(sizeof(IPRangeW) == 32 * sizeof(wchar_t));
static_assert(sizeof(ErrorStructW) == 8 + 132 * sizeof(wchar_t));
static_assert(sizeof(InitStruct) == 1664 + 2 * sizeof(void*), "1660 bytes of fields, 4 of alignment, 2 pointers");
static_assert(offsetof(InitStructW, SWREPPATH) == 12 * sizeof(wchar_t) + 16);
static_assert(offsetof(InitStructW, AUTOREFRESH) == (12 + 384 + 129 + 129 + 130) * sizeof(wchar_t) + 16);
static_assert(offsetof(InitStructW, RECONCILETIME) ==
              (12 + 384 + 129 + 129 + 130 + 17 + 17 + 513 + 129 + 129) * sizeof(wchar_t) + 15 * 4);
static_assert(offsetof(InitStructW, SubnetList) == offsetof(InitStructW, IMMDRECONCILE) + 4);

#ifdef DUNFREL_WIDE
using MGTCHAR = wchar_t;
using InitStructT = InitStructW;
using IPRangeT = IPRangeW;
using ErrorStructT = ErrorStructW;
using CommandStructT = CommandStructW;
#else
using MGTCHAR = char;
using InitStructT = InitStruct;
using IPRangeT = IPRange;
using ErrorStructT = ErrorStruct;
using CommandStructT = CommandStruct;
#endif
