#pragma once
// The recordsets of the services' tables. Each is bound to one table (or one
// fixed join) and converts every fetched row into its row record m_rec,
// whose fields the operations read directly (see NTTableRecordset.h for the
// conversion). A statement given to Open must return the default SELECT's
// columns in the same order.
//
//   CNTClientRecordset clients(database);
//   clients.m_strFilter = CNTStatement(L"CLMACADD = ?", {mac});
//   if (clients.Open(CNTRecordset::staticCursor) && !clients.IsEOF()) use(clients.m_rec);
//   if (clients.IsOpen()) clients.Close();
#include <cstdint>
#include <string_view>
#include <tuple>

#include "common/tables/clients_columns.h"
#include "common/tables/clswpkgs_columns.h"
#include "common/tables/defimage_columns.h"
#include "common/tables/defswpkg_columns.h"
#include "common/tables/paramtr_columns.h"
#include "common/tables/pending_columns.h"
#include "common/tables/rtpend_columns.h"
#include "common/tables/subnet_columns.h"
#include "common/tables/swreps_columns.h"
#include "services/dbif/database/NTListedRecordset.h"
#include "services/dbif/database/NTTableRecordset.h"
#include "services/dbif/VoskRecords.h"

// The fields of the client record with their CLIENTS columns.
inline constexpr auto kClientFields = [] {
  using tolmira::tables::Field;
  namespace clients = tolmira::tables::clients;
  using Row = tag_CLIENTINFO;
  return std::make_tuple(
      Field{clients::CLMACADD, &Row::CLMACADD}, Field{clients::CLNAME, &Row::CLNAME},
      Field{clients::IPADDR, &Row::IPADDR}, Field{clients::IPTYPE, &Row::IPTYPE}, Field{clients::OS, &Row::OS},
      Field{clients::IMAGE, &Row::IMAGE}, Field{clients::OSLICKEY, &Row::OSLICKEY},
      Field{clients::OSLICORG, &Row::OSLICORG}, Field{clients::OSLICNAM, &Row::OSLICNAM},
      Field{clients::FLASHSZ, &Row::FLASHSZ}, Field{clients::FLASHMFG, &Row::FLASHMFG},
      Field{clients::MEM, &Row::MEM}, Field{clients::GROUP1, &Row::GROUP1}, Field{clients::GROUP2, &Row::GROUP2},
      Field{clients::GROUP3, &Row::GROUP3}, Field{clients::GROUP4, &Row::GROUP4},
      Field{clients::GROUP5, &Row::GROUP5}, Field{clients::GROUP6, &Row::GROUP6},
      Field{clients::LASTDATETIME, &Row::LASTDATETIME}, Field{clients::ICAVERSION, &Row::ICAVERSION},
      Field{clients::RDPVERSION, &Row::RDPVERSION}, Field{clients::AGENTVERSION, &Row::AGENTVERSION},
      Field{clients::TASKBARVERSION, &Row::TASKBARVERSION}, Field{clients::IPSTACKVERSION, &Row::IPSTACKVERSION},
      Field{clients::SUBNET, &Row::SUBNET}, Field{clients::PLATFORM, &Row::PLATFORM},
      Field{clients::SERIALNUM, &Row::SERIALNUM}, Field{clients::LOCATION, &Row::LOCATION},
      Field{clients::CONTACT, &Row::CONTACT}, Field{clients::CUSTOM1, &Row::CUSTOM1},
      Field{clients::CUSTOM2, &Row::CUSTOM2}, Field{clients::CUSTOM3, &Row::CUSTOM3},
      Field{clients::CLIENTID, &Row::CLIENTID}, Field{clients::MGMTTYPE, &Row::MGMTTYPE},
      Field{clients::SUBNETMASK, &Row::SUBNETMASK}, Field{clients::GATEWAY, &Row::GATEWAY},
      Field{clients::NTWRKSPEED, &Row::NTWRKSPEED}, Field{clients::DEFDOMAIN, &Row::DEFDOMAIN},
      Field{clients::DNS, &Row::DNS}, Field{clients::DNS1, &Row::DNS1}, Field{clients::DNS2, &Row::DNS2},
      Field{clients::WINS, &Row::WINS}, Field{clients::WINS1, &Row::WINS1}, Field{clients::WINS2, &Row::WINS2},
      Field{clients::VERSION, &Row::VERSION}, Field{clients::MODDATE, &Row::MODDATE},
      Field{clients::DHCP, &Row::DHCP});
}();

// CLIENTS; the row is a client record.
using CNTClientRecordset = CNTListedRecordset<tag_CLIENTINFO, kClientFields, tolmira::tables::clients::kTable>;

// The fields of the package history record with their CLSWPKGS columns.
inline constexpr auto kClSwPkgsFields = [] {
  using tolmira::tables::Field;
  namespace clswpkgs = tolmira::tables::clswpkgs;
  using Row = tag_CLIENTSWPKGS;
  return std::make_tuple(
      Field{clswpkgs::CLMACADD, &Row::CLMACADD}, Field{clswpkgs::SWPKGNAM, &Row::SWPKGNAM},
      Field{clswpkgs::TRANSID, &Row::TRANSID}, Field{clswpkgs::SENDTIME, &Row::SENDTIME});
}();

// CLSWPKGS: a client's package history; the row is a history node whose
// link stays null.
using CNTClSwPkgsRecordset = CNTListedRecordset<tag_CLIENTSWPKGS, kClSwPkgsFields, tolmira::tables::clswpkgs::kTable>;

// The fields of the default image record with their DEFIMAGE columns.
inline constexpr auto kDefImageFields = [] {
  using tolmira::tables::Field;
  namespace defimage = tolmira::tables::defimage;
  using Row = tag_DEFIMAGEINFO;
  return std::make_tuple(
      Field{defimage::DEFIMGNUM, &Row::DEFIMGNUM}, Field{defimage::MEDIASIZE, &Row::MEDIASIZE},
      Field{defimage::IMAGENAME, &Row::IMAGENAME}, Field{defimage::GROUP1, &Row::GROUP1},
      Field{defimage::GROUP2, &Row::GROUP2}, Field{defimage::GROUP3, &Row::GROUP3}, Field{defimage::OS, &Row::OS});
}();

// DEFIMAGE: the default images.
using CNTDefImageRecordset = CNTListedRecordset<tag_DEFIMAGEINFO, kDefImageFields, tolmira::tables::defimage::kTable>;

// A row of DEFSWPKG: one default package of a default image.
struct DefSwPkgRow {
  std::int32_t DEFIMGNUM = 0;
  wchar_t SWPKGNAME[129] = {};
  std::int32_t SEQUENCE = 0;
};

// The fields of the default package row with their DEFSWPKG columns.
inline constexpr auto kDefSwPkgFields = [] {
  using tolmira::tables::Field;
  namespace defswpkg = tolmira::tables::defswpkg;
  using Row = DefSwPkgRow;
  return std::make_tuple(
      Field{defswpkg::DEFIMGNUM, &Row::DEFIMGNUM}, Field{defswpkg::SWPKGNAME, &Row::SWPKGNAME},
      Field{defswpkg::SEQUENCE, &Row::SEQUENCE});
}();

// DEFSWPKG: the default packages of the default images.
using CNTDefSwPkgRecordset = CNTListedRecordset<DefSwPkgRow, kDefSwPkgFields, tolmira::tables::defswpkg::kTable>;

// The fields of the parameter record with their PARAMTR columns; the MASTER
// repository's fields have none.
inline constexpr auto kParameterFields = [] {
  using tolmira::tables::Field;
  namespace paramtr = tolmira::tables::paramtr;
  using Row = tag_PARAMETERINFO;
  return std::make_tuple(
      Field{paramtr::DBNAME, &Row::DBNAME}, Field{paramtr::POLLINTR, &Row::POLLINTR},
      Field{paramtr::POLLINTP, &Row::POLLINTP}, Field{paramtr::UPDTHRD, &Row::UPDTHRD},
      Field{paramtr::RUNONCE, &Row::RUNONCE}, Field{paramtr::UPDSID, &Row::UPDSID},
      Field{paramtr::AUTOREFRESH, &Row::AUTOREFRESH}, Field{paramtr::NEXTBOOT, &Row::NEXTBOOT},
      Field{paramtr::DEFIMAGE, &Row::DEFIMAGE}, Field{paramtr::WOLDELAY, &Row::WOLDELAY},
      Field{paramtr::WOLMAXRTRY, &Row::WOLMAXRTRY}, Field{paramtr::CLIENTSEC, &Row::CLIENTSEC},
      Field{paramtr::SWCOMPRESS, &Row::SWCOMPRESS}, Field{paramtr::IMPORTFLAG, &Row::IMPORTFLAG},
      Field{paramtr::IMPTPOLL, &Row::IMPTPOLL}, Field{paramtr::SNMPQRYRTRY, &Row::SNMPQRYRTRY},
      Field{paramtr::SNMPQRYTIMEOUT, &Row::SNMPQRYTIMEOUT}, Field{paramtr::SNMPSETCMNT, &Row::SNMPSETCMNT},
      Field{paramtr::SNMPGETCMNT, &Row::SNMPGETCMNT}, Field{paramtr::RECONCILETIME, &Row::RECONCILETIME},
      Field{paramtr::IMMDRECONCILE, &Row::IMMDRECONCILE}, Field{paramtr::IPWALKTIMEOUT, &Row::IPWALKTIMEOUT},
      Field{paramtr::QUBUTTON, &Row::QUBUTTON}, Field{paramtr::QUTIMEOUT, &Row::QUTIMEOUT});
}();

// The fields of the parameter record that hold the MASTER repository, with
// their SWREPS columns.
inline constexpr auto kParameterRepositoryFields = [] {
  using tolmira::tables::Field;
  namespace swreps = tolmira::tables::swreps;
  using Row = tag_PARAMETERINFO;
  return std::make_tuple(
      Field{swreps::SWREPPATH, &Row::SWREPPATH}, Field{swreps::SWREPUSR, &Row::SWREPUSR},
      Field{swreps::SWREPPWD, &Row::SWREPPWD}, Field{swreps::FTPPATH, &Row::FTPPATH},
      Field{swreps::FTPUSR, &Row::FTPUSR}, Field{swreps::FTPPWD, &Row::FTPPWD});
}();

// PARAMTR: the run-time parameters (24 columns), read straight into the
// parameter record; the MASTER repository's fields are left alone.
using CNTParamtrRecordset = CNTListedRecordset<tag_PARAMETERINFO, kParameterFields, tolmira::tables::paramtr::kTable>;

// A row of PENDING: one pending update.
struct PendingRow {
  wchar_t CLMACADD[13] = {};
  wchar_t SWPKGNAM[129] = {};
  std::int32_t ORDER = 0;
  wchar_t UPDTYPE[13] = {};
  DBTIME SCHDATETIME = kNoDate;
  DBTIME CRTDATETIME = kNoDate;
  wchar_t CRTUSER[129] = {};
  DBTIME LCDATETIME = kNoDate;
  wchar_t LCUSER[129] = {};
  DBTIME SUSPENDTILL = kNoDate;
  std::int32_t TIMESTRIED = 0;
  wchar_t STATUS[51] = {};
  std::int32_t ERRCODE = 0;
  wchar_t ERRDESC[256] = {};
  std::int32_t MAXPOST = 0;
  wchar_t PARAM1[129] = {};
  wchar_t PARAM2[129] = {};
  wchar_t PARAM3[129] = {};
  wchar_t PARAM4[129] = {};
  wchar_t PARAM5[129] = {};
};

// The fields of the pending row with their PENDING columns.
inline constexpr auto kPendingFields = [] {
  using tolmira::tables::Field;
  namespace pending = tolmira::tables::pending;
  using Row = PendingRow;
  return std::make_tuple(
      Field{pending::CLMACADD, &Row::CLMACADD}, Field{pending::SWPKGNAM, &Row::SWPKGNAM},
      Field{pending::ORDER, &Row::ORDER}, Field{pending::UPDTYPE, &Row::UPDTYPE},
      Field{pending::SCHDATETIME, &Row::SCHDATETIME}, Field{pending::CRTDATETIME, &Row::CRTDATETIME},
      Field{pending::CRTUSER, &Row::CRTUSER}, Field{pending::LCDATETIME, &Row::LCDATETIME},
      Field{pending::LCUSER, &Row::LCUSER}, Field{pending::SUSPENDTILL, &Row::SUSPENDTILL},
      Field{pending::TIMESTRIED, &Row::TIMESTRIED}, Field{pending::STATUS, &Row::STATUS},
      Field{pending::ERRCODE, &Row::ERRCODE}, Field{pending::ERRDESC, &Row::ERRDESC},
      Field{pending::MAXPOST, &Row::MAXPOST}, Field{pending::PARAM1, &Row::PARAM1},
      Field{pending::PARAM2, &Row::PARAM2}, Field{pending::PARAM3, &Row::PARAM3},
      Field{pending::PARAM4, &Row::PARAM4}, Field{pending::PARAM5, &Row::PARAM5});
}();

// PENDING: the pending updates (20 columns). The keyword column is written
// "ORDER", double-quoted, in filters and sorts.
using CNTPendingRecordset = CNTListedRecordset<PendingRow, kPendingFields, tolmira::tables::pending::kTable>;

// PENDING joined with CLIENTS, SWPKGS and the SWREPS row named MASTER (21
// columns): a pending row whose client or package is missing, or any row
// while there is no MASTER repository, is not returned. The SELECT has a
// WHERE clause of its own, so the filter is joined with "and".
class CNTPendingScriptRecordset : public CNTTableRecordset {
 public:
  struct Row {
    wchar_t CLMACADD[13] = {};
    wchar_t SWPKGNAM[129] = {};
    wchar_t SWPKGCAT[129] = {};
    std::int32_t ORDER = 0;
    wchar_t UPDTYPE[13] = {};
    DBTIME SCHDATETIME = kNoDate;
    DBTIME CRTDATETIME = kNoDate;
    wchar_t CRTUSER[129] = {};
    DBTIME LCDATETIME = kNoDate;
    wchar_t LCUSER[129] = {};
    DBTIME SUSPENDTILL = kNoDate;
    std::int32_t TIMESTRIED = 0;
    wchar_t STATUS[51] = {};
    std::int32_t MAXPOST = 0;
    wchar_t SWREPPATH[384] = {};  // as wide as the repository's own field, so no path is cut
    wchar_t SCRIPTFILE[129] = {};
    wchar_t PARAM1[129] = {};
    wchar_t PARAM2[129] = {};
    wchar_t PARAM3[129] = {};
    wchar_t PARAM4[129] = {};
    wchar_t PARAM5[129] = {};
  };
  explicit CNTPendingScriptRecordset(CNTDatabase* database);
  Row m_rec;

 protected:
  std::wstring_view DefaultSelect() const override;
  std::wstring_view FilterJoin() const override { return L"and"; }
  void BindFields() override;
};

// A row of RTPEND: one real-time command with its number.
struct RtPendRow {
  std::int32_t RTPENDID = 0;
  wchar_t CLMACADD[13] = {};
  wchar_t ACTION[256] = {};
  wchar_t ARG1[256] = {};
  wchar_t ARG2[256] = {};
  wchar_t ARG3[256] = {};
};

// The fields of the command row with their RTPEND columns.
inline constexpr auto kRtPendFields = [] {
  using tolmira::tables::Field;
  namespace rtpend = tolmira::tables::rtpend;
  using Row = RtPendRow;
  return std::make_tuple(
      Field{rtpend::RTPENDID, &Row::RTPENDID}, Field{rtpend::CLMACADD, &Row::CLMACADD},
      Field{rtpend::ACTION, &Row::ACTION}, Field{rtpend::ARG1, &Row::ARG1}, Field{rtpend::ARG2, &Row::ARG2},
      Field{rtpend::ARG3, &Row::ARG3});
}();

// The fields of the command record (a row without its number) with their
// RTPEND columns.
inline constexpr auto kCommandFields = [] {
  using tolmira::tables::Field;
  namespace rtpend = tolmira::tables::rtpend;
  using Row = tag_RTPENDINFO;
  return std::make_tuple(
      Field{rtpend::CLMACADD, &Row::CLMACADD}, Field{rtpend::ACTION, &Row::ACTION}, Field{rtpend::ARG1, &Row::ARG1},
      Field{rtpend::ARG2, &Row::ARG2}, Field{rtpend::ARG3, &Row::ARG3});
}();

// RTPEND: the real-time commands, RTPENDID first.
using CNTRtPendRecordset = CNTListedRecordset<RtPendRow, kRtPendFields, tolmira::tables::rtpend::kTable>;

// A row of SUBNET: one subnet with the number of its repository.
struct SubnetRow {
  wchar_t SUBNET[16] = {};
  wchar_t SUBNETDS[256] = {};
  wchar_t SUBNETMASK[16] = {};
  wchar_t IP[16] = {};
  std::int32_t SWREPID = 0;
};

// The fields of the subnet row with their SUBNET columns.
inline constexpr auto kSubnetFields = [] {
  using tolmira::tables::Field;
  namespace subnet = tolmira::tables::subnet;
  using Row = SubnetRow;
  return std::make_tuple(
      Field{subnet::SUBNET, &Row::SUBNET}, Field{subnet::SUBNETDS, &Row::SUBNETDS},
      Field{subnet::SUBNETMASK, &Row::SUBNETMASK}, Field{subnet::IP, &Row::IP},
      Field{subnet::SWREPID, &Row::SWREPID});
}();

// The fields of a subnet list node with their SUBNET columns.
inline constexpr auto kSubnetListFields = [] {
  using tolmira::tables::Field;
  namespace subnet = tolmira::tables::subnet;
  using Row = tag_SUBNETLIST;
  return std::make_tuple(
      Field{subnet::SUBNET, &Row::SUBNET}, Field{subnet::SUBNETDS, &Row::SUBNETDS},
      Field{subnet::SUBNETMASK, &Row::SUBNETMASK}, Field{subnet::IP, &Row::IP});
}();

// SUBNET: the subnets with their repository.
using CNTSubnetRecordset = CNTListedRecordset<SubnetRow, kSubnetFields, tolmira::tables::subnet::kTable>;

// The fields of the repository record with their SWREPS columns.
inline constexpr auto kSwRepFields = [] {
  using tolmira::tables::Field;
  namespace swreps = tolmira::tables::swreps;
  using Row = tag_SWREPINFO;
  return std::make_tuple(
      Field{swreps::SWREPID, &Row::SWREPID}, Field{swreps::SWREPNAME, &Row::SWREPNAME},
      Field{swreps::SWREPPATH, &Row::SWREPPATH}, Field{swreps::SWREPUSR, &Row::SWREPUSR},
      Field{swreps::SWREPPWD, &Row::SWREPPWD}, Field{swreps::FTPPATH, &Row::FTPPATH},
      Field{swreps::FTPUSR, &Row::FTPUSR}, Field{swreps::FTPPWD, &Row::FTPPWD});
}();

// SWREPS; the row is a repository record.
using CNTSwRepsRecordset = CNTListedRecordset<tag_SWREPINFO, kSwRepFields, tolmira::tables::swreps::kTable>;
