#pragma once
// The fixed-width records and enumerations that the services exchange with
// their database interface, Vosk.
//
// Every text field is a terminated array of characters; its width counts
// characters, terminator included, and every copy into it is cut to fit.
// Integers are 32-bit and signed. A date is a DBTIME: seconds since 1970,
// read and written in local time, with kNoDate (-1) for "no date" (a NULL
// column). A record made with {} is empty: texts empty, numbers 0, dates
// kNoDate, links null.
#include <cstdint>
#include <string>

#include "common/schema_version.h"  // VERERR
#include "platform/time/datetime.h"

using DBTIME = tolmira::time::Time32;
inline constexpr DBTIME kNoDate = tolmira::time::kNoTime;

// The kind of database a connection record names. The words of db.ini map
// to these values (DB_GetDatabaseType). The services open SQLite and
// PostgreSQL databases; the other kinds are recognised but have no driver on
// this platform.
enum DBTYPE : std::int32_t {
  DBTYPE_ACCESS = 0,
  DBTYPE_SQLSERVER = 1,
  DBTYPE_ORACLE = 2,
  DBTYPE_SYBASE = 3,
  DBTYPE_UNSUPPORTED = 4,  // a recognised word of a kind the services do not open
  DBTYPE_UNKNOWN = 5,      // a word that is not recognised
  DBTYPE_SQLITE = 10,
  DBTYPE_POSTGRESQL = 11,
};

// The kinds of database that DB_OpenDatabase connects to.
constexpr bool IsSupportedDBType(DBTYPE type) { return type == DBTYPE_SQLITE || type == DBTYPE_POSTGRESQL; }

// PENDING.UPDTYPE, stored as the words "DEMAND", "SCHEDULED", "LOGIN", "BOOT".
enum UPDATE_TYPE : std::int32_t {
  DEMAND = 0,
  SCHEDULED = 1,
  LOGIN = 2,
  BOOT = 3,
};

// The state of a pending update. PENDING.STATUS holds only "PENDING",
// "INPROGRESS" and "ERROR"; the other values are outcomes that a service
// reports.
enum PENDING_STATUS : std::int32_t {
  PENDING = 0,
  INPROGRESS = 1,
  UPDATE_ERROR = 2,
  UPDATE_SUCCESS = 3,
  SNOOZE = 4,
  NEXT_LOGIN = 5,
};

// The connection record given to DB_OpenDatabase. The caller fills the
// first four fields; DB_GetRunOnceAndSwRepInfo fills the last two.
//   SQLite:     server = the database file's path
//   PostgreSQL: server = "host", "host:port", "host/database" or
//               "host:port/database" (the database is "Tolmira" unless named)
struct tag_DBINFO {
  DBTYPE type = DBTYPE_UNKNOWN;
  wchar_t server[384] = {};
  wchar_t user[64] = {};
  wchar_t password[64] = {};         // plain text; never logged
  wchar_t repositoryPath[512] = {};  // SWREPPATH of repository 1, ending with a backslash
  std::int32_t RUNONCE = 0;
};

// One row of CLIENTS: 47 fields, OSLICNAM before OSLICORG, DHCP last.
struct tag_CLIENTINFO {
  wchar_t CLMACADD[13] = {};  // 12 upper-case hexadecimal digits
  wchar_t CLNAME[65] = {};
  wchar_t IPADDR[16] = {};
  wchar_t IPTYPE[51] = {};
  wchar_t OS[17] = {};
  wchar_t IMAGE[129] = {};
  wchar_t OSLICKEY[51] = {};
  wchar_t OSLICNAM[51] = {};
  wchar_t OSLICORG[51] = {};
  std::int32_t FLASHSZ = 0;  // megabytes
  wchar_t FLASHMFG[129] = {};
  std::int32_t MEM = 0;  // megabytes
  wchar_t GROUP1[129] = {};
  wchar_t GROUP2[129] = {};
  wchar_t GROUP3[129] = {};
  wchar_t GROUP4[129] = {};
  wchar_t GROUP5[129] = {};
  wchar_t GROUP6[129] = {};
  DBTIME LASTDATETIME = kNoDate;
  wchar_t ICAVERSION[129] = {};
  wchar_t RDPVERSION[129] = {};
  wchar_t AGENTVERSION[129] = {};
  wchar_t TASKBARVERSION[129] = {};
  wchar_t IPSTACKVERSION[129] = {};
  wchar_t SUBNET[16] = {};  // broadcast address of the client's subnet
  wchar_t PLATFORM[21] = {};
  wchar_t SERIALNUM[51] = {};
  wchar_t LOCATION[129] = {};
  wchar_t CONTACT[129] = {};
  wchar_t CUSTOM1[129] = {};
  wchar_t CUSTOM2[129] = {};
  wchar_t CUSTOM3[129] = {};
  std::int32_t CLIENTID = 0;  // vendor id reported by the agent
  wchar_t MGMTTYPE[11] = {};  // "Agent" or "MGT"
  wchar_t SUBNETMASK[16] = {};
  wchar_t GATEWAY[16] = {};
  wchar_t NTWRKSPEED[16] = {};
  wchar_t DEFDOMAIN[129] = {};
  std::int32_t DNS = 0;  // 1 when the terminal reports a first DNS server
  wchar_t DNS1[16] = {};
  wchar_t DNS2[16] = {};
  std::int32_t WINS = 0;  // 1 when the terminal reports a first WINS server
  wchar_t WINS1[16] = {};
  wchar_t WINS2[16] = {};
  wchar_t VERSION[51] = {};
  wchar_t MODDATE[33] = {};
  wchar_t DHCP[16] = {};
};

// A pending update joined with its package and the MASTER repository.
struct tag_PENDINGINFO {
  wchar_t CLMACADD[13] = {};
  wchar_t SWPKGNAM[129] = {};
  wchar_t SWPKGCAT[129] = {};  // "Images" marks a boot image
  std::int32_t ORDER = 0;
  UPDATE_TYPE UPDTYPE = DEMAND;
  DBTIME SCHDATETIME = kNoDate;
  DBTIME CRTDATETIME = kNoDate;
  wchar_t CRTUSER[129] = {};
  DBTIME LCDATETIME = kNoDate;
  wchar_t LCUSER[129] = {};
  PENDING_STATUS STATUS = PENDING;  // as read; the outcome when written
  wchar_t SCRIPTPATH[384] = {};     // MASTER's SWREPPATH, one backslash, SCRIPTFILE
  std::int32_t MAXPOST = 0;
  wchar_t PARAM1[129] = {};
  wchar_t PARAM2[129] = {};
  wchar_t PARAM3[129] = {};
  wchar_t PARAM4[129] = {};
  wchar_t PARAM5[129] = {};
};

// The boot image name of an image update, set when the job is dispatched and
// offered by the PXE proxy. The record has no field of its own for it, so it
// travels in PENDING.PARAM1.
inline constexpr auto kBootNameField = &tag_PENDINGINFO::PARAM1;

// One row of SWREPS. The passwords are kept scrambled.
struct tag_SWREPINFO {
  std::int32_t SWREPID = 0;
  wchar_t SWREPNAME[129] = {};  // "MASTER" for the master repository
  wchar_t SWREPPATH[384] = {};  // "\\Machine\Share"
  wchar_t SWREPUSR[129] = {};   // "\\Domain\User"
  wchar_t SWREPPWD[129] = {};
  wchar_t FTPPATH[513] = {};
  wchar_t FTPUSR[129] = {};
  wchar_t FTPPWD[129] = {};
};

// The PARAMTR row together with the MASTER repository: 30 fields. The first
// 27 are, in order and width, the management library's InitStruct.
struct tag_PARAMETERINFO {
  wchar_t DBNAME[12] = {};
  std::int32_t POLLINTR = 0;
  std::int32_t POLLINTP = 0;
  std::int32_t UPDTHRD = 0;
  std::int32_t RUNONCE = 0;
  wchar_t SWREPPATH[384] = {};  // of MASTER, ending with a backslash
  wchar_t SWREPUSR[129] = {};   // of MASTER
  wchar_t SWREPPWD[129] = {};   // of MASTER, scrambled
  wchar_t UPDSID[130] = {};
  std::int32_t AUTOREFRESH = 0;
  std::int32_t NEXTBOOT = 0;
  std::int32_t DEFIMAGE = 0;
  std::int32_t WOLDELAY = 0;
  std::int32_t WOLMAXRTRY = 0;
  std::int32_t CLIENTSEC = 0;
  std::int32_t SWCOMPRESS = 0;
  std::int32_t IMPORTFLAG = 0;
  std::int32_t IMPTPOLL = 0;
  std::int32_t SNMPQRYRTRY = 0;
  std::int32_t SNMPQRYTIMEOUT = 0;
  wchar_t SNMPSETCMNT[17] = {};
  wchar_t SNMPGETCMNT[17] = {};
  wchar_t FTPPATH[513] = {};  // of MASTER
  wchar_t FTPUSR[129] = {};   // of MASTER
  wchar_t FTPPWD[129] = {};   // of MASTER, scrambled
  DBTIME RECONCILETIME = kNoDate;
  std::int32_t IMMDRECONCILE = 0;
  std::int32_t IPWALKTIMEOUT = 0;
  std::int32_t QUBUTTON = 0;
  std::int32_t QUTIMEOUT = 0;
};

// One real-time command: an RTPEND row without its RTPENDID.
struct tag_RTPENDINFO {
  wchar_t CLMACADD[13] = {};
  wchar_t ACTION[256] = {};
  wchar_t ARG1[256] = {};
  wchar_t ARG2[256] = {};
  wchar_t ARG3[256] = {};
};

// One node of the subnet list (DB_GetSubnetList); the caller deletes each
// node.
struct tag_SUBNETLIST {
  wchar_t SUBNET[16] = {};
  wchar_t SUBNETDS[256] = {};
  wchar_t SUBNETMASK[16] = {};
  wchar_t IP[16] = {};
  tag_SUBNETLIST* pNext = nullptr;
};

// One node of a client's package history (DB_GetClientSWPkgs); the caller
// deletes each node.
struct tag_CLIENTSWPKGS {
  wchar_t CLMACADD[13] = {};
  tag_CLIENTSWPKGS* pNext = nullptr;
  wchar_t SWPKGNAM[129] = {};
  std::int32_t TRANSID = 0;
  DBTIME SENDTIME = kNoDate;
};

// One row of DEFIMAGE.
struct tag_DEFIMAGEINFO {
  std::int32_t DEFIMGNUM = 0;
  std::int32_t MEDIASIZE = 0;
  wchar_t IMAGENAME[129] = {};
  wchar_t GROUP1[129] = {};
  wchar_t GROUP2[129] = {};
  wchar_t GROUP3[129] = {};
  wchar_t OS[17] = {};
};

// One node of a default package list (DB_GetDefaultSWPkgs); the caller
// deletes each node.
struct tag_DEFSWPKGINFOS {
  std::int32_t DEFIMGNUM = 0;
  wchar_t SWPKGNAME[130] = {};
  std::int32_t SEQUENCE = 0;
  tag_DEFSWPKGINFOS* pNext = nullptr;
};

// One audit entry for DB_SetLog; its fields mirror the LOG columns.
struct tag_LOGINFO {
  std::int32_t TRANSID = 0;
  DBTIME CREATETIME = kNoDate;
  wchar_t CLMACADD[13] = {};
  wchar_t SWPKGNAM[129] = {};
  wchar_t ACTION[256] = {};
  wchar_t USERID[130] = {};
  std::int32_t ERRCODE = 0;  // 0 success, 9999 a failure of the services
  wchar_t ERRDESC[256] = {};
};

// A client as the PXE proxy's boot decision sees it (DB_GetBootClients,
// DB_TakeBootClientChanges): its MAC as the database holds it, whether
// CLIENTS holds that MAC, and whether PENDING holds a LOGIN or BOOT update
// for it.
struct tag_BOOTCLIENT {
  std::wstring CLMACADD;
  bool KNOWN = false;
  bool IMAGEBOOT = false;
  bool operator==(const tag_BOOTCLIENT&) const = default;
};
