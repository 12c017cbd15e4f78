/*
 * Defines the recordsets of the client tables. Each constructor hands TableRecordset a fixed
 * TableInfo: the table name, a connection string, the key columns and a number that matches the
 * columns its DoFieldExchange exchanges. Each DoFieldExchange binds the row's columns to the
 * recordset's members. The client and permission recordsets also bind just one named value instead
 * of the row when m_nFields is 1.
 */
#include "dbserver/recordset/ClientRecordsets.h"

#include "platform/text/text.h"

namespace {

// Key column lists for the tables that have one; CLSWPKGS and GROUPVAL are given none ({}).
constexpr std::wstring_view kClientKey[] = {L"CLMACADD"};
constexpr std::wstring_view kNameKey[] = {L"NAME"};
constexpr std::wstring_view kViewKey[] = {L"VIEWNAME"};
constexpr std::wstring_view kGroupKey[] = {L"GROUPNM"};
constexpr std::wstring_view kUserKey[] = {L"USERID"};

// The client table's number is taken from kClientRecordsetFields, so it follows that tuple when
// columns are added there.
constexpr TableInfo kClients{L"CLIENTS", L"ODBC;DSN=Tolmira-Access", kClientKey,
                             std::tuple_size_v<decltype(kClientRecordsetFields)>};
// Each literal number below equals the columns its DoFieldExchange exchanges (six here, five for
// CLNTVIEW, then four, two and eighteen); keep the two in step.
constexpr TableInfo kClientReports{L"CLIENTSREPORT", L"ODBC;DSN=Tolmira2.0Access", kNameKey, 6};
constexpr TableInfo kClientViews{L"CLNTVIEW", L"ODBC;DSN=Tolmira2.0Access", kViewKey, 5};
constexpr TableInfo kClientPackages{L"CLSWPKGS", L"ODBC;DSN=Tolmira-Access", {},
                                    std::tuple_size_v<decltype(kClSwPkgsRecordsetFields)>};
constexpr TableInfo kGroupTypes{L"GROUPTYPE", L"ODBC;DSN=Tolmira2.0Access", kGroupKey, 4};
constexpr TableInfo kGroupValues{L"GROUPVAL", L"ODBC;DSN=Tolmira2.0Access", {}, 2};
constexpr TableInfo kPermissions{L"PERMISS", L"ODBC;DSN=Tolmira2.0Access", kUserKey, 18};

}  // namespace

CClientRecordset::CClientRecordset(DbConnection* database) : TableRecordset(database, kClients) {}

void CClientRecordset::DoFieldExchange(FieldExchange& fx) {
  // Single-column mode: only m_strSingleColumn is exchanged, as a number when it is TotalNumbers
  // in any letter case, otherwise as text, and the row's columns are skipped.
  if (m_nFields == 1) {
    if (tolmira::text::iequals(m_strSingleColumn, L"TotalNumbers")) {
      fx.Long(m_strSingleColumn, m_lSingleValue);
    } else {
      fx.Text(m_strSingleColumn, m_strSingleValue);
    }
    return;
  }
  // The whole row, column by column, as listed in kClientRecordsetFields.
  ExchangeFields(fx, kClientRecordsetFields, *this);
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
  // Rows come back ordered by view name.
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

void CCLSWPKGSRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kClSwPkgsRecordsetFields, *this); }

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
  // Names the value read in single-column mode; DoFieldExchange below always exchanges it as a
  // number.
  m_strSingleColumn = L"TotalCount";
}

void CPermissRecordset::DoFieldExchange(FieldExchange& fx) {
  // With one field, only that value is bound; the eighteen row columns are not.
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
