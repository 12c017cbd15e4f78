#pragma once
// The records that the console and the database server exchange through
// IDatabaseComponent. Both sides are built from this one declaration: a
// record travels by pointer, and the result lists hand whole records across.
//
// Texts are std::wstring, numbers std::int32_t, flags BOOL, dates
// tolmira::time::DateTime. A default-constructed record has empty texts, zero
// numbers and flags and the zero date (valid, 30 December 1899 00:00); records
// own their strings and copy member by member. A field that mirrors a table
// column bears that column's name.
#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <tuple>

#include "common/schema_version.h"  // VERERR
#include "common/tables/clients_columns.h"
#include "common/tables/defimage_columns.h"
#include "common/tables/defswpkg_columns.h"
#include "common/tables/paramtr_columns.h"
#include "common/tables/subnet_columns.h"
#include "common/tables/swreps_columns.h"
#include "platform/base/win_types.h"
#include "platform/time/datetime.h"

// One terminal (table CLIENTS). OSLICKEY, OSLICORG and OSLICNAM are written
// when a client is added by hand; the single-client read leaves them alone. A
// client that is no longer in CLIENTS reads back with an empty CLMACADD and
// the CLNAME "Deleted".
struct CLIENTINFO {
  std::int32_t FLASHSZ = 0;
  std::int32_t MEM = 0;
  std::wstring CLMACADD;  // 12 upper-case hexadecimal digits, the key
  std::wstring CLNAME;
  std::wstring IPADDR;
  std::wstring IPTYPE;
  std::wstring IMAGE;
  std::wstring OS;
  std::wstring FLASHMFG;
  std::array<std::wstring, 6> GROUP;  // GROUP1 to GROUP6
  std::wstring ICAVERSION;
  std::wstring RDPVERSION;
  std::wstring AGENTVERSION;
  std::wstring TASKBARVERSION;
  std::wstring IPSTACKVERSION;
  std::wstring OSLICKEY;
  std::wstring OSLICORG;
  std::wstring OSLICNAM;
  std::wstring SUBNET;
  std::wstring PLATFORM;
  std::wstring SERIALNUM;
  std::wstring LOCATION;
  std::wstring CONTACT;
  std::wstring CUSTOM1;
  std::wstring CUSTOM2;
  std::wstring CUSTOM3;
  std::int32_t CLIENTID = 0;
  std::wstring MGMTTYPE;
  std::wstring SUBNETMASK;
  std::wstring GATEWAY;
  std::wstring NTWRKSPEED;
  std::wstring DEFDOMAIN;
  BOOL DNS = FALSE;
  std::wstring DNS1;
  std::wstring DNS2;
  BOOL WINS = FALSE;
  std::wstring WINS1;
  std::wstring WINS2;
  std::wstring VERSION;
  std::wstring MODDATE;  // a date kept as text
};

// The fields of CLIENTINFO with their columns; GROUP holds GROUP1 to GROUP6.
inline constexpr auto kClientInfoFields = [] {
  using tolmira::tables::Field;
  namespace clients = tolmira::tables::clients;
  using Info = CLIENTINFO;
  return std::make_tuple(
      Field{clients::CLMACADD, &Info::CLMACADD}, Field{clients::CLNAME, &Info::CLNAME},
      Field{clients::IPADDR, &Info::IPADDR}, Field{clients::IPTYPE, &Info::IPTYPE}, Field{clients::OS, &Info::OS},
      Field{clients::IMAGE, &Info::IMAGE}, Field{clients::OSLICKEY, &Info::OSLICKEY},
      Field{clients::OSLICORG, &Info::OSLICORG}, Field{clients::OSLICNAM, &Info::OSLICNAM},
      Field{clients::FLASHSZ, &Info::FLASHSZ}, Field{clients::FLASHMFG, &Info::FLASHMFG},
      Field{clients::MEM, &Info::MEM}, Field{clients::ICAVERSION, &Info::ICAVERSION},
      Field{clients::RDPVERSION, &Info::RDPVERSION}, Field{clients::AGENTVERSION, &Info::AGENTVERSION},
      Field{clients::TASKBARVERSION, &Info::TASKBARVERSION}, Field{clients::IPSTACKVERSION, &Info::IPSTACKVERSION},
      Field{clients::SUBNET, &Info::SUBNET}, Field{clients::PLATFORM, &Info::PLATFORM},
      Field{clients::SERIALNUM, &Info::SERIALNUM}, Field{clients::LOCATION, &Info::LOCATION},
      Field{clients::CONTACT, &Info::CONTACT}, Field{clients::CUSTOM1, &Info::CUSTOM1},
      Field{clients::CUSTOM2, &Info::CUSTOM2}, Field{clients::CUSTOM3, &Info::CUSTOM3},
      Field{clients::CLIENTID, &Info::CLIENTID}, Field{clients::MGMTTYPE, &Info::MGMTTYPE},
      Field{clients::SUBNETMASK, &Info::SUBNETMASK}, Field{clients::GATEWAY, &Info::GATEWAY},
      Field{clients::NTWRKSPEED, &Info::NTWRKSPEED}, Field{clients::DEFDOMAIN, &Info::DEFDOMAIN},
      Field{clients::DNS, &Info::DNS}, Field{clients::DNS1, &Info::DNS1}, Field{clients::DNS2, &Info::DNS2},
      Field{clients::WINS, &Info::WINS}, Field{clients::WINS1, &Info::WINS1}, Field{clients::WINS2, &Info::WINS2},
      Field{clients::VERSION, &Info::VERSION}, Field{clients::MODDATE, &Info::MODDATE});
}();

// A client view (table CLNTVIEW). GROUP holds the CLIENTS column names
// ("group1" ...) that form the three tree levels as stored, GROUPDSC the
// labels of those levels (the GROUPTYPE descriptions when labels are
// resolved, else the names again). LEVELS counts the leading non-empty
// labels. A public view has PUBLIC TRUE and an empty USERID (its owner).
struct tag_VIEWINFO {
  std::wstring VIEWNAME;
  std::array<std::wstring, 3> GROUP;
  std::array<std::wstring, 3> GROUPDSC;
  BOOL PUBLIC = FALSE;
  int LEVELS = 0;
  std::wstring USERID;
};

// UPDTYPE of tag_UPDATEINFO; PENDING.UPDTYPE stores the words
// "DEMAND", "SCHEDULED", "LOGIN" and "BOOT".
enum UPDATEINFO_TYPE : int { UPDATE_DEMAND = 0, UPDATE_SCHEDULED = 1, UPDATE_LOGIN = 2, UPDATE_BOOT = 3 };

// One pending update (table PENDING). CLNAME is the CLIENTS.CLNAME of the MAC.
struct tag_UPDATEINFO {
  std::wstring CLMACADD;
  std::wstring SWPKGNAM;
  std::wstring CLNAME;
  std::wstring CRTUSER;
  std::wstring LCUSER;
  std::wstring STATUS;
  std::wstring ERRDESC;
  std::int32_t ORDER = 0;
  std::int32_t MAXPOST = 0;
  int UPDTYPE = UPDATE_DEMAND;
  tolmira::time::DateTime SCHDATETIME;
  tolmira::time::DateTime CRTDATETIME;
  tolmira::time::DateTime LCDATETIME;
};

// One client's pending updates in a batch (SetPendingUpdateBatch): they are
// written together or, at the first refusal, not at all. The caller fills
// UPDATES (each read as SetPendingUpdate reads its record); the server fills
// the outcome: SCHEDULED, or the place in UPDATES of the update it refused
// (REFUSED, 0 for the first; 0 too when the database itself refused one of
// the client's rows, since it does not say which) and why (ERRTEXT, the text
// SetPendingUpdate would have left as the last error).
struct CLIENTUPDATES {
  std::list<tag_UPDATEINFO> UPDATES;
  BOOL SCHEDULED = FALSE;
  std::int32_t REFUSED = 0;
  std::wstring ERRTEXT;
};

// One client of a deletion batch (DeleteClientBatch): the caller names it
// by its MAC; the server tells whether it was deleted, or why not (ERRTEXT,
// the text DeleteClient would have left as the last error).
struct CLIENTDELETION {
  std::wstring CLMACADD;
  BOOL DELETED = FALSE;
  std::wstring ERRTEXT;
};

// A software repository (table SWREPS); "MASTER" names the master
// repository. The passwords are kept as stored (scrambled).
struct SWREPINFO {
  std::int32_t SWREPID = 0;
  std::wstring SWREPNAME;
  std::wstring SWREPPATH;
  std::wstring SWREPUSR;
  std::wstring SWREPPWD;
  std::wstring FTPPATH;
  std::wstring FTPUSR;
  std::wstring FTPPWD;
};

// The fields of SWREPINFO with their columns.
inline constexpr auto kSWRepInfoFields = [] {
  using tolmira::tables::Field;
  namespace swreps = tolmira::tables::swreps;
  using Info = SWREPINFO;
  return std::make_tuple(
      Field{swreps::SWREPID, &Info::SWREPID}, Field{swreps::SWREPNAME, &Info::SWREPNAME},
      Field{swreps::SWREPPATH, &Info::SWREPPATH}, Field{swreps::SWREPUSR, &Info::SWREPUSR},
      Field{swreps::SWREPPWD, &Info::SWREPPWD}, Field{swreps::FTPPATH, &Info::FTPPATH},
      Field{swreps::FTPUSR, &Info::FTPUSR}, Field{swreps::FTPPWD, &Info::FTPPWD});
}();

// A subnet (table SUBNET) with the repository that serves it.
struct SUBNETINFO {
  std::wstring IP;
  std::wstring SUBNETMASK;
  std::wstring SUBNET;  // the key
  std::wstring SUBNETDS;
  SWREPINFO SWREP;
};

// The fields of SUBNETINFO with their columns; SWREP.SWREPID holds
// SWREPID.
inline constexpr auto kSubnetInfoFields = [] {
  using tolmira::tables::Field;
  namespace subnet = tolmira::tables::subnet;
  using Info = SUBNETINFO;
  return std::make_tuple(
      Field{subnet::SUBNET, &Info::SUBNET}, Field{subnet::SUBNETDS, &Info::SUBNETDS},
      Field{subnet::SUBNETMASK, &Info::SUBNETMASK}, Field{subnet::IP, &Info::IP});
}();

// A software package (table SWPKGS). RESERVED is neither read nor filled by
// the server. SCRIPTPATH is the master repository's path joined with
// SCRIPTFILE; CLNAME the name of the client a settings package came from.
struct SWPKGINFO {
  int RESERVED = 0;
  std::wstring SWPKGNAM;
  std::wstring SWPKGDSC;
  std::wstring CLMACADD;
  std::wstring CLNAME;
  std::wstring SCRIPTPATH;
  std::wstring SWPKGCAT;
  std::wstring SCRIPTFILE;
  std::wstring OS;
  BOOL KAVRINPK = FALSE;
  BOOL ACTIVE = FALSE;
  tolmira::time::DateTime CREATETIME;
};

// A software category (table SWPKGCAT).
struct SWCATINFO {
  std::wstring SWPKGCAT;
  std::wstring CATDESC;
  BOOL KAVRINCT = FALSE;
  BOOL ACTIVE = FALSE;
};

// One console user's rights (table PERMISS), in the order of the record,
// which differs from the table's.
struct PERMISSINFO {
  std::wstring USERID;
  BOOL ADMIN = FALSE;
  BOOL CRTCLVWS = FALSE;
  BOOL CHGCLGRP = FALSE;
  BOOL CHGCLINFO = FALSE;
  BOOL CLSEARCH = FALSE;
  BOOL DELCLNT = FALSE;
  BOOL SWMGR = FALSE;
  BOOL CRTSWCAT = FALSE;
  BOOL REGISTER = FALSE;
  BOOL DISTRSW = FALSE;
  BOOL MODPEND = FALSE;
  BOOL REPORT = FALSE;
  BOOL SUBNET = FALSE;
  std::wstring VIEWNAME;
  BOOL ARCHIVELOG = FALSE;
  BOOL REMOTESDW = FALSE;
  BOOL MANADDCLIENT = FALSE;
};

// A client group type (table GROUPTYPE).
struct GROUPTYPEINFO {
  std::wstring GROUPNM;  // "group1" ... "group6", a CLIENTS column name
  std::wstring GROUPDSC;
  std::wstring USERDESC;
  BOOL KAVRINGP = FALSE;
};

// One audit-log row (table LOG, read through qryLogWithErrDesc). CLNAME and
// IPADDR come from CLIENTS when the log is listed. ERRDESC is the row's
// ERRDESC for code 9999, else the code's short description.
struct LOGENTRYINFO {
  tolmira::time::DateTime CREATETIME;
  std::wstring CLMACADD;
  std::wstring CLNAME;
  std::wstring IPADDR;
  std::wstring ACTION;
  std::wstring SWPKGNAM;
  std::wstring USERID;
  std::int32_t ERRCODE = 0;
  std::wstring ERRDESC;
};

// A saved log report (table LOGREPORT), also the query of a log listing.
// CLMACADD filters by client and has no column; empty means every client.
struct LOGREPORTINFO {
  std::wstring NAME;
  std::wstring DESCRIPTION;
  std::wstring USERID;
  tolmira::time::DateTime STARTTIME;
  tolmira::time::DateTime ENDTIME;
  std::wstring CLMACADD;
};

// A saved client report (table CLIENTSREPORT).
struct CLIENTREPORTINFO {
  std::wstring NAME;
  std::wstring DESCRIPTION;
  std::wstring VIEWNAME;
  std::array<std::wstring, 3> GROUP;  // GROUP1 to GROUP3
};

// The run-time parameters (the single PARAMTR row). The column UPDSID has
// no field.
struct PARAMTRINFO {
  std::wstring DBNAME;
  std::int32_t POLLINTR = 0;  // ms
  std::int32_t POLLINTP = 0;  // ms
  std::int32_t UPDTHRD = 0;
  BOOL RUNONCE = FALSE;
  std::int32_t AUTOREFRESH = 0;
  BOOL NEXTBOOT = FALSE;
  BOOL DEFIMAGE = FALSE;
  std::int32_t WOLDELAY = 0;
  BOOL CLIENTSEC = FALSE;
  BOOL SWCOMPRESS = FALSE;
  std::int32_t IMPORTFLAG = 0;
  std::int32_t IMPTPOLL = 0;
  std::int32_t WOLMAXRTRY = 0;
  std::int32_t SNMPQRYRTRY = 0;
  std::int32_t SNMPQRYTIMEOUT = 0;
  std::wstring SNMPSETCMNT;
  std::wstring SNMPGETCMNT;
  tolmira::time::DateTime RECONCILETIME;  // time of day
  BOOL IMMDRECONCILE = FALSE;
  std::int32_t CLINFOTIMEOUT = 0;
  std::int32_t IPWALKTIMEOUT = 0;
};

// The fields of PARAMTRINFO with their columns.
inline constexpr auto kParamtrInfoFields = [] {
  using tolmira::tables::Field;
  namespace paramtr = tolmira::tables::paramtr;
  using Info = PARAMTRINFO;
  return std::make_tuple(
      Field{paramtr::DBNAME, &Info::DBNAME}, Field{paramtr::POLLINTR, &Info::POLLINTR},
      Field{paramtr::POLLINTP, &Info::POLLINTP}, Field{paramtr::UPDTHRD, &Info::UPDTHRD},
      Field{paramtr::RUNONCE, &Info::RUNONCE}, Field{paramtr::AUTOREFRESH, &Info::AUTOREFRESH},
      Field{paramtr::NEXTBOOT, &Info::NEXTBOOT}, Field{paramtr::DEFIMAGE, &Info::DEFIMAGE},
      Field{paramtr::WOLDELAY, &Info::WOLDELAY}, Field{paramtr::CLIENTSEC, &Info::CLIENTSEC},
      Field{paramtr::SWCOMPRESS, &Info::SWCOMPRESS}, Field{paramtr::IMPORTFLAG, &Info::IMPORTFLAG},
      Field{paramtr::IMPTPOLL, &Info::IMPTPOLL}, Field{paramtr::WOLMAXRTRY, &Info::WOLMAXRTRY},
      Field{paramtr::SNMPQRYRTRY, &Info::SNMPQRYRTRY}, Field{paramtr::SNMPQRYTIMEOUT, &Info::SNMPQRYTIMEOUT},
      Field{paramtr::SNMPSETCMNT, &Info::SNMPSETCMNT}, Field{paramtr::SNMPGETCMNT, &Info::SNMPGETCMNT},
      Field{paramtr::RECONCILETIME, &Info::RECONCILETIME}, Field{paramtr::IMMDRECONCILE, &Info::IMMDRECONCILE},
      Field{paramtr::CLINFOTIMEOUT, &Info::CLINFOTIMEOUT}, Field{paramtr::IPWALKTIMEOUT, &Info::IPWALKTIMEOUT});
}();

// Which audit-log categories are written (table LOGOPTIONS).
struct LOGOPTIONSINFO {
  BOOL USERPERMISS = FALSE;
  BOOL SUBNET = FALSE;
  BOOL CLNTMGRGRPS = FALSE;
  BOOL LOGCONFIG = FALSE;
  BOOL PARAMETERS = FALSE;
  BOOL CLNTDISC = FALSE;
  BOOL CLNTMANADD = FALSE;
  BOOL CLNTDEL = FALSE;
  BOOL SWPKGREG = FALSE;
  BOOL SWPKGSTAT = FALSE;
  BOOL SWCATSTAT = FALSE;
  BOOL LOGARCH = FALSE;
  BOOL SCHEDUPD = FALSE;
  BOOL MODUPD = FALSE;
  BOOL UPDSTATUS = FALSE;
};

// A default client configuration (table DEFIMAGE). A group "*" stands for
// any value that is not NULL.
struct DEFIMAGEINFO {
  std::int32_t DEFIMGNUM = 0;
  std::int32_t MEDIASIZE = 0;
  std::wstring IMAGENAME;
  std::wstring GROUP1;
  std::wstring GROUP2;
  std::wstring GROUP3;
  std::wstring OS;
};

// The fields of DEFIMAGEINFO with their columns.
inline constexpr auto kDefImageInfoFields = [] {
  using tolmira::tables::Field;
  namespace defimage = tolmira::tables::defimage;
  using Info = DEFIMAGEINFO;
  return std::make_tuple(
      Field{defimage::DEFIMGNUM, &Info::DEFIMGNUM}, Field{defimage::MEDIASIZE, &Info::MEDIASIZE},
      Field{defimage::IMAGENAME, &Info::IMAGENAME}, Field{defimage::GROUP1, &Info::GROUP1},
      Field{defimage::GROUP2, &Info::GROUP2}, Field{defimage::GROUP3, &Info::GROUP3}, Field{defimage::OS, &Info::OS});
}();

// A package of a default configuration (table DEFSWPKG).
struct DEFSWPKGINFO {
  std::int32_t DEFIMGNUM = 0;
  std::wstring SWPKGNAME;
  std::int32_t SEQUENCE = 0;
};

// The fields of DEFSWPKGINFO with their columns.
inline constexpr auto kDefSWPkgInfoFields = [] {
  using tolmira::tables::Field;
  namespace defswpkg = tolmira::tables::defswpkg;
  using Info = DEFSWPKGINFO;
  return std::make_tuple(
      Field{defswpkg::DEFIMGNUM, &Info::DEFIMGNUM}, Field{defswpkg::SWPKGNAME, &Info::SWPKGNAME},
      Field{defswpkg::SEQUENCE, &Info::SEQUENCE});
}();

// A package held in a repository (table SWREPPKG).
struct SWREPPKGINFO {
  std::wstring SWPKGNAM;
  std::int32_t SWREPID = 0;
  tolmira::time::DateTime CREATETIME;
};

// A real-time command (table RTPEND).
struct COMMANDINFO {
  std::wstring CLMACADD;
  std::wstring ACTION;
  std::wstring ARG1;
  std::wstring ARG2;
  std::wstring ARG3;
};

// A position in the client tree: the group values chosen at levels 1 to 3
// of the current view; nullptr means the level is not chosen. The value
// "Unassigned" stands for clients whose column is NULL. The pointers belong
// to the caller.
struct GROUPPATH {
  std::array<const std::wstring*, 3> GROUP{};
};

// A node of the client tree. RESERVED is left empty by the server.
struct GROUPNODEINFO {
  std::wstring VALUE;  // a group value, or "Unassigned"
  std::wstring RESERVED;
};

// A client and the default configuration that fits it.
struct CLIENTIMAGEINFO {
  std::wstring CLNAME;
  std::wstring IMAGENAME;
};

// The first set-up of a database that has never been set up (PARAMTR.RUNONCE
// set): the MASTER repository's path (empty: the path stays as it is), the
// users who become administrators with every right, and the first subnets
// (IP, SUBNETMASK, SUBNET and SUBNETDS; each is served by the MASTER
// repository).
struct DBSETUPINFO {
  std::wstring SWREPPATH;
  std::list<std::wstring> USERS;
  std::list<SUBNETINFO> SUBNETS;
};

// The database types of DBCONNECTINFO. Access, SQL Server, Oracle and
// Sybase keep their numbers and are refused on this platform, which has no
// driver for them; SQLite and PostgreSQL are the engines that run here.
enum DBCONNECT_TYPE : int {
  DBCONNECT_ACCESS = 0,
  DBCONNECT_SQLSERVER = 1,
  DBCONNECT_ORACLE = 2,
  DBCONNECT_SYBASE = 3,
  DBCONNECT_SQLITE = 6,
  DBCONNECT_POSTGRESQL = 7,
};

// The connection record: filled by the console, completed by the server.
// Every text is a null-terminated string in its fixed array.
struct DBCONNECTINFO {
  int nDatabaseType = DBCONNECT_ACCESS;
  wchar_t szServer[260] = {};             // a PostgreSQL server, or the SQLite database file
  wchar_t szUser[128] = {};               // database login
  wchar_t szPassword[128] = {};           // its password
  wchar_t szMasterRepPath[260] = {};      // filled from the MASTER repository (SWREPPATH)
  wchar_t szMasterRepUser[128] = {};      // SWREPUSR
  wchar_t szMasterRepPassword[256] = {};  // SWREPPWD, as stored
  wchar_t szDescription[256] = {};        // the connect string's Description attribute
  int nFirstRun = 0;                      // PARAMTR.RUNONCE
};
