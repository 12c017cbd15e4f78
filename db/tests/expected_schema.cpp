/*
 * Spells out by hand the 24 tables and the one stored query that the database tests compare the
 * created schema with, each as its columns in binding order with the kind of value each holds. The
 * three helpers turn a name into a Column of one kind so the long lists stay short to read. Each
 * list is built once, on first call, into a function-local static and handed out by const
 * reference, so every test and every engine sees the same objects. Five tables, LOG, RTPEND,
 * SWREPS, VERSION and BOOTCHANGES, are marked numbered_by_database, which makes the insert-based
 * checks leave their first column for the database to fill.
 */
#include "db/tests/expected_schema.h"

namespace tolmira::db::tests {
namespace {

// The names are string literals, so the string_views kept in Column stay valid for the whole run.
constexpr Column text(std::string_view name) { return {name, Kind::text}; }
constexpr Column integer(std::string_view name) { return {name, Kind::integer}; }
constexpr Column timestamp(std::string_view name) { return {name, Kind::timestamp}; }

}  // namespace

// The order of the columns is what SELECT * must return, and the order of the tables is the order
// in which the tests insert into them and report.
const std::vector<Relation>& expected_tables() {
  // Built once on first use; initialising a function-local static is thread-safe, and later calls
  // return the same vector.
  static const std::vector<Relation> tables = {
      {"CLIENTS",
       {text("CLMACADD"),       text("CLNAME"),         text("IPADDR"),
        text("IPTYPE"),         text("OS"),             text("IMAGE"),
        text("OSLICKEY"),       text("OSLICORG"),       text("OSLICNAM"),
        integer("FLASHSZ"),     text("FLASHMFG"),       integer("MEM"),
        text("GROUP1"),         text("GROUP2"),         text("GROUP3"),
        text("GROUP4"),         text("GROUP5"),         text("GROUP6"),
        timestamp("LASTDATETIME"),                      text("ICAVERSION"),
        text("RDPVERSION"),     text("AGENTVERSION"),   text("TASKBARVERSION"),
        text("IPSTACKVERSION"), text("SUBNET"),         text("PLATFORM"),
        text("SERIALNUM"),      text("LOCATION"),       text("CONTACT"),
        text("CUSTOM1"),        text("CUSTOM2"),        text("CUSTOM3"),
        integer("CLIENTID"),    text("MGMTTYPE"),       text("SUBNETMASK"),
        text("GATEWAY"),        text("NTWRKSPEED"),     text("DEFDOMAIN"),
        integer("DNS"),         text("DNS1"),           text("DNS2"),
        integer("WINS"),        text("WINS1"),          text("WINS2"),
        text("VERSION"),        text("MODDATE"),        text("DHCP")}},
      {"CLIENTSREPORT",
       {text("NAME"), text("DESCRIPTION"), text("VIEWNAME"), text("GROUP1"), text("GROUP2"),
        text("GROUP3")}},
      {"CLNTVIEW",
       {text("VIEWNAME"), text("GROUP1"), text("GROUP2"), text("GROUP3"), text("USERID")}},
      {"CLSWPKGS",
       {text("CLMACADD"), text("SWPKGNAM"), integer("TRANSID"), timestamp("SENDTIME")}},
      {"DEFIMAGE",
       {integer("DEFIMGNUM"), integer("MEDIASIZE"), text("IMAGENAME"), text("GROUP1"),
        text("GROUP2"), text("GROUP3"), text("OS")}},
      {"DEFSWPKG", {integer("SEQUENCE"), text("SWPKGNAME"), integer("DEFIMGNUM")}},
      {"ERRCODE", {integer("ERRCODE"), text("ERRSDESC"), text("ERRLDESC")}},
      {"GROUPTYPE",
       {text("GROUPNM"), text("GROUPDSC"), integer("KAVRINGP"), text("USERDESC")}},
      {"GROUPVAL", {text("GROUPNM"), text("GROUPVAL")}},
      {"LOG",
       {integer("TRANSID"), timestamp("CREATETIME"), text("CLMACADD"), text("SWPKGNAM"),
        text("ACTION"), text("USERID"), integer("ERRCODE"), text("ERRDESC")},
       true},
      {"LOGOPTIONS",
       {text("DBNAME"),         integer("USERPERMISS"), integer("SUBNET"),
        integer("CLNTMGRGRPS"), integer("LOGCONFIG"),   integer("PARAMETERS"),
        integer("CLNTDISC"),    integer("CLNTMANADD"),  integer("CLNTDEL"),
        integer("SWPKGREG"),    integer("SWPKGSTAT"),   integer("SWCATSTAT"),
        integer("LOGARCH"),     integer("SCHEDUPD"),    integer("MODUPD"),
        integer("UPDSTATUS")}},
      {"LOGREPORT",
       {text("NAME"), text("DESCRIPTION"), text("USERID"), timestamp("STARTTIME"),
        timestamp("ENDTIME")}},
      {"PARAMTR",
       {text("DBNAME"),          integer("POLLINTR"),      integer("POLLINTP"),
        integer("UPDTHRD"),      integer("RUNONCE"),       text("UPDSID"),
        integer("AUTOREFRESH"),  integer("NEXTBOOT"),      integer("DEFIMAGE"),
        integer("WOLDELAY"),     integer("WOLMAXRTRY"),    integer("CLIENTSEC"),
        integer("SWCOMPRESS"),   integer("IMPORTFLAG"),    integer("IMPTPOLL"),
        integer("SNMPQRYRTRY"),  integer("SNMPQRYTIMEOUT"), text("SNMPSETCMNT"),
        text("SNMPGETCMNT"),     integer("IMMDRECONCILE"), integer("CLINFOTIMEOUT"),
        timestamp("RECONCILETIME"),                        integer("IPWALKTIMEOUT"),
        integer("QUBUTTON"),     integer("QUTIMEOUT")}},
      {"PENDING",
       {text("CLMACADD"),         text("SWPKGNAM"),         integer("ORDER"),
        text("UPDTYPE"),          timestamp("SCHDATETIME"), timestamp("CRTDATETIME"),
        text("CRTUSER"),          timestamp("LCDATETIME"),  text("LCUSER"),
        text("STATUS"),           text("ERRDESC"),          integer("MAXPOST"),
        integer("TIMESTRIED"),    timestamp("SUSPENDTILL"), integer("ERRCODE"),
        text("PARAM1"),           text("PARAM2"),           text("PARAM3"),
        text("PARAM4"),           text("PARAM5")}},
      {"PERMISS",
       {text("USERID"),       integer("ADMIN"),     integer("SWMGR"),
        integer("REGISTER"),  integer("DISTRSW"),   integer("CLSEARCH"),
        integer("DELCLNT"),   integer("MODPEND"),   integer("REPORT"),
        integer("CHGCLGRP"),  integer("CRTSWCAT"),  integer("CHGCLINFO"),
        integer("CRTCLVWS"),  integer("SUBNET"),    text("VIEWNAME"),
        integer("ARCHIVELOG"), integer("REMOTESDW"), integer("MANADDCLIENT")}},
      {"RTPEND",
       {integer("RTPENDID"), text("CLMACADD"), text("ACTION"), text("ARG1"), text("ARG2"),
        text("ARG3")},
       true},
      {"SUBNET",
       {text("SUBNET"), text("SUBNETDS"), text("SUBNETMASK"), text("IP"), integer("SWREPID")}},
      {"SWPKGCAT",
       {text("SWPKGCAT"), text("CATDESC"), integer("KAVRINCT"), integer("ACTIVE")}},
      {"SWPKGS",
       {text("SWPKGNAM"), text("SWPKGCAT"), integer("KAVRINPK"), text("SWPKGDSC"),
        text("SCRIPTFILE"), text("OS"), integer("ACTIVE"), text("INSTYPE"), text("CLMACADD"),
        timestamp("CREATETIME")}},
      {"SWREPPKG", {text("SWPKGNAM"), integer("SWREPID"), timestamp("CREATETIME")}},
      {"SWREPS",
       {integer("SWREPID"), text("SWREPNAME"), text("SWREPPATH"), text("SWREPUSR"),
        text("SWREPPWD"), text("FTPPATH"), text("FTPUSR"), text("FTPPWD")},
       true},
      {"VERSION",
       {integer("VERSIONID"), text("VERSION"), integer("COMPATIBLE"), timestamp("CONVERTIME"),
        text("SWVERSION")},
       true},
      // The PXE proxies' notes of changed clients, then the proxies that
      // watch: a watcher makes every change of a client noted, so it comes
      // after the tables whose rows are noted.
      {"BOOTCHANGES", {integer("CHANGEID"), text("WATCHER"), text("CLMACADD")}, true},
      {"BOOTWATCHERS", {text("WATCHER"), timestamp("SEEN")}},
  };
  // Returned by reference; tables_and_query copies it before adding the query.
  return tables;
}

// The query's columns are those of LOG with the error texts ERRSDESC and ERRLDESC of ERRCODE
// placed between USERID and ERRCODE. It is kept out of expected_tables, so only the column-order
// and object-list checks use it.
const Relation& expected_log_query() {
  // The default numbered_by_database of false applies; nothing is ever inserted into the query.
  static const Relation query = {
      "qryLogWithErrDesc",
      {integer("TRANSID"), timestamp("CREATETIME"), text("CLMACADD"), text("SWPKGNAM"),
       text("ACTION"), text("USERID"), text("ERRSDESC"), text("ERRLDESC"), integer("ERRCODE"),
       text("ERRDESC")}};
  return query;
}

}  // namespace tolmira::db::tests
