#include "dbserver/recordset/ClientRecordsets.h"

#include "platform/text/text.h"

namespace {

constexpr std::wstring_view kClientKey[] = {L"CLMACADD"};
constexpr std::wstring_view kNameKey[] = {L"NAME"};
constexpr std::wstring_view kViewKey[] = {L"VIEWNAME"};
constexpr std::wstring_view kGroupKey[] = {L"GROUPNM"};
constexpr std::wstring_view kUserKey[] = {L"USERID"};

constexpr TableInfo kClients{L"CLIENTS", L"ODBC;DSN=Tolmira-Access", kClientKey, 46};
constexpr TableInfo kClientReports{L"CLIENTSREPORT", L"ODBC;DSN=Tolmira2.0Access", kNameKey, 6};
constexpr TableInfo kClientViews{L"CLNTVIEW", L"ODBC;DSN=Tolmira2.0Access", kViewKey, 5};
constexpr TableInfo kClientPackages{L"CLSWPKGS", L"ODBC;DSN=Tolmira-Access", {}, 4};
constexpr TableInfo kGroupTypes{L"GROUPTYPE", L"ODBC;DSN=Tolmira2.0Access", kGroupKey, 4};
constexpr TableInfo kGroupValues{L"GROUPVAL", L"ODBC;DSN=Tolmira2.0Access", {}, 2};
constexpr TableInfo kPermissions{L"PERMISS", L"ODBC;DSN=Tolmira2.0Access", kUserKey, 18};

}  // namespace

CClientRecordset::CClientRecordset(DbConnection* database) : TableRecordset(database, kClients) {}

void CClientRecordset::DoFieldExchange(FieldExchange& fx) {
  if (m_nFields == 1) {
    if (tolmira::text::iequals(m_strSingleColumn, L"TotalNumbers")) {
      fx.Long(m_strSingleColumn, m_lSingleValue);
    } else {
      fx.Text(m_strSingleColumn, m_strSingleValue);
    }
    return;
  }
  fx.Text(L"CLMACADD", m_CLMACADD);
  fx.Text(L"CLNAME", m_CLNAME);
  fx.Text(L"IPADDR", m_IPADDR);
  fx.Text(L"IPTYPE", m_IPTYPE);
  fx.Text(L"OS", m_OS);
  fx.Text(L"IMAGE", m_IMAGE);
  fx.Text(L"OSLICKEY", m_OSLICKEY);
  fx.Text(L"OSLICORG", m_OSLICORG);
  fx.Text(L"OSLICNAM", m_OSLICNAM);
  fx.Long(L"FLASHSZ", m_FLASHSZ);
  fx.Text(L"FLASHMFG", m_FLASHMFG);
  fx.Long(L"MEM", m_MEM);
  fx.Text(L"GROUP1", m_GROUP1);
  fx.Text(L"GROUP2", m_GROUP2);
  fx.Text(L"GROUP3", m_GROUP3);
  fx.Text(L"GROUP4", m_GROUP4);
  fx.Text(L"GROUP5", m_GROUP5);
  fx.Text(L"GROUP6", m_GROUP6);
  fx.Date(L"LASTDATETIME", m_LASTDATETIME);
  fx.Text(L"ICAVERSION", m_ICAVERSION);
  fx.Text(L"RDPVERSION", m_RDPVERSION);
  fx.Text(L"AGENTVERSION", m_AGENTVERSION);
  fx.Text(L"TASKBARVERSION", m_TASKBARVERSION);
  fx.Text(L"IPSTACKVERSION", m_IPSTACKVERSION);
  fx.Text(L"SUBNET", m_SUBNET);
  fx.Text(L"PLATFORM", m_PLATFORM);
  fx.Text(L"SERIALNUM", m_SERIALNUM);
  fx.Text(L"LOCATION", m_LOCATION);
  fx.Text(L"CONTACT", m_CONTACT);
  fx.Text(L"CUSTOM1", m_CUSTOM1);
  fx.Text(L"CUSTOM2", m_CUSTOM2);
  fx.Text(L"CUSTOM3", m_CUSTOM3);
  fx.Long(L"CLIENTID", m_CLIENTID);
  fx.Text(L"MGMTTYPE", m_MGMTTYPE);
  fx.Text(L"SUBNETMASK", m_SUBNETMASK);
  fx.Text(L"GATEWAY", m_GATEWAY);
  fx.Text(L"NTWRKSPEED", m_NTWRKSPEED);
  fx.Text(L"DEFDOMAIN", m_DEFDOMAIN);
  fx.Bool(L"DNS", m_DNS);
  fx.Text(L"DNS1", m_DNS1);
  fx.Text(L"DNS2", m_DNS2);
  fx.Bool(L"WINS", m_WINS);
  fx.Text(L"WINS1", m_WINS1);
  fx.Text(L"WINS2", m_WINS2);
  fx.Text(L"VERSION", m_VERSION);
  fx.Text(L"MODDATE", m_MODDATE);
}

CClientReportRecordset::CClientReportRecordset(DbConnection* database) : TableRecordset(database, kClientReports) {}

void CClientReportRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"NAME", m_NAME);
  fx.Text(L"DESCRIPTION", m_DESCRIPTION);
  fx.Text(L"VIEWNAME", m_VIEWNAME);
  fx.Text(L"GROUP1", m_GROUP1);
  fx.Text(L"GROUP2", m_GROUP2);
  fx.Text(L"GROUP3", m_GROUP3);
}

CClntViewRecordset::CClntViewRecordset(DbConnection* database) : TableRecordset(database, kClientViews) {
  m_strSort = L"viewname";
}

void CClntViewRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"VIEWNAME", m_VIEWNAME);
  fx.Text(L"GROUP1", m_GROUP1);
  fx.Text(L"GROUP2", m_GROUP2);
  fx.Text(L"GROUP3", m_GROUP3);
  fx.Text(L"USERID", m_USERID);
}

CCLSWPKGSRecordset::CCLSWPKGSRecordset(DbConnection* database) : TableRecordset(database, kClientPackages) {}

void CCLSWPKGSRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"CLMACADD", m_CLMACADD);
  fx.Text(L"SWPKGNAM", m_SWPKGNAM);
  fx.Long(L"TRANSID", m_TRANSID);
  fx.Date(L"SENDTIME", m_SENDTIME);
}

CGroupTypeRecordset::CGroupTypeRecordset(DbConnection* database) : TableRecordset(database, kGroupTypes) {}

void CGroupTypeRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"GROUPNM", m_GROUPNM);
  fx.Text(L"GROUPDSC", m_GROUPDSC);
  fx.Bool(L"KAVRINGP", m_KAVRINGP);
  fx.Text(L"USERDESC", m_USERDESC);
}

CGroupValRecordset::CGroupValRecordset(DbConnection* database) : TableRecordset(database, kGroupValues) {}

void CGroupValRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"GROUPNM", m_GROUPNM);
  fx.Text(L"GROUPVAL", m_GROUPVAL);
}

CPermissRecordset::CPermissRecordset(DbConnection* database) : TableRecordset(database, kPermissions) {
  m_strSingleColumn = L"TotalCount";
}

void CPermissRecordset::DoFieldExchange(FieldExchange& fx) {
  if (m_nFields == 1) {
    fx.Long(m_strSingleColumn, m_lSingleValue);
    return;
  }
  fx.Text(L"USERID", m_USERID);
  fx.Bool(L"ADMIN", m_ADMIN);
  fx.Bool(L"SWMGR", m_SWMGR);
  fx.Bool(L"REGISTER", m_REGISTER);
  fx.Bool(L"DISTRSW", m_DISTRSW);
  fx.Bool(L"CLSEARCH", m_CLSEARCH);
  fx.Bool(L"DELCLNT", m_DELCLNT);
  fx.Bool(L"MODPEND", m_MODPEND);
  fx.Bool(L"REPORT", m_REPORT);
  fx.Bool(L"CHGCLGRP", m_CHGCLGRP);
  fx.Bool(L"CRTSWCAT", m_CRTSWCAT);
  fx.Bool(L"CHGCLINFO", m_CHGCLINFO);
  fx.Bool(L"CRTCLVWS", m_CRTCLVWS);
  fx.Bool(L"SUBNET", m_SUBNET);
  fx.Text(L"VIEWNAME", m_VIEWNAME);
  fx.Bool(L"ARCHIVELOG", m_ARCHIVELOG);
  fx.Bool(L"REMOTESDW", m_REMOTESDW);
  fx.Bool(L"MANADDCLIENT", m_MANADDCLIENT);
}
