/*
 * Binds each service recordset class to its table through a namespace-scope TableInfo. The
 * TableInfo names the table that GetDefaultSQL selects from, the connect string that
 * GetDefaultConnect returns, the key columns that KeyColumns exposes, and the bound-column count
 * that the TableRecordset constructor copies into m_nFields. Each DoFieldExchange then binds
 * members in order, either by walking the class's field tuple with ExchangeFields or by explicit
 * fx calls. TableRecordset keeps a reference to its TableInfo, and these descriptors have static
 * storage duration, so that reference stays valid for every recordset built from them.
 */
#include "dbserver/recordset/ServiceRecordsets.h"

namespace {

constexpr std::wstring_view kErrCodeKey[] = {L"ERRCODE"};
constexpr std::wstring_view kTransactionKey[] = {L"TRANSID"};
constexpr std::wstring_view kDatabaseKey[] = {L"DBNAME"};
constexpr std::wstring_view kNameKey[] = {L"NAME"};
// Two entries make PENDING's key compound: a row is identified by the pair CLMACADD, SWPKGNAM, in
// this order.
constexpr std::wstring_view kPendingKey[] = {L"CLMACADD", L"SWPKGNAM"};
constexpr std::wstring_view kCommandKey[] = {L"RTPENDID"};
constexpr std::wstring_view kVersionKey[] = {L"VERSIONID"};

// Counts taken with tuple_size_v follow the field tuple, so adding a Field to
// kErrCodeRecordsetFields also raises m_nFields without touching this line.
constexpr TableInfo kErrCodes{L"ERRCODE", L"ODBC;DSN=Tolmira2.0Access", kErrCodeKey,
                              std::tuple_size_v<decltype(kErrCodeRecordsetFields)>};
constexpr TableInfo kLog{L"LOG", L"ODBC;DSN=Tolmira2.0Access", kTransactionKey,
                         std::tuple_size_v<decltype(kLogRecordsetFields)>};
// A literal count must equal the number of fx calls in the matching DoFieldExchange: here DBNAME
// plus 15 flags gives 16.
constexpr TableInfo kLogOptions{L"LOGOPTIONS", L"ODBC;DSN=Tolmira-Access", kDatabaseKey, 16};
constexpr TableInfo kLogReports{L"LOGREPORT", L"ODBC;DSN=Tolmira2.0Access", kNameKey, 5};
// The empty key and readOnly set to true make IsUpdatable return false, so this stored query can
// be read but not edited through the recordset.
constexpr TableInfo kLogWithErrDesc{L"qryLogWithErrDesc", L"ODBC;DSN=Tolmira2.0Access", {},
                                   std::tuple_size_v<decltype(kLogWithErrDescFields)>, true};
constexpr TableInfo kParameters{L"PARAMTR", L"ODBC;DSN=Tolmira-SQLServer", kDatabaseKey,
                                std::tuple_size_v<decltype(kParamtrRecordsetFields)>};
constexpr TableInfo kPending{L"PENDING", L"ODBC;DSN=Tolmira2.0Access", kPendingKey,
                             std::tuple_size_v<decltype(kPendingRecordsetFields)>};
constexpr TableInfo kCommands{L"RTPEND", L"ODBC;DSN=Tolmira-Access", kCommandKey,
                              std::tuple_size_v<decltype(kRTPendRecordsetFields)>};
constexpr TableInfo kVersions{L"VERSION", L"ODBC;DSN=Tolmira-Access", kVersionKey, 5};

}  // namespace

CErrCodeRecordset::CErrCodeRecordset(DbConnection* database) : TableRecordset(database, kErrCodes) {}

void CErrCodeRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kErrCodeRecordsetFields, *this); }

CLogRecordset::CLogRecordset(DbConnection* database) : TableRecordset(database, kLog) {}

void CLogRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kLogRecordsetFields, *this); }

CLogOptionsRecordset::CLogOptionsRecordset(DbConnection* database) : TableRecordset(database, kLogOptions) {}

// Columns are bound in the order of these calls; adding or removing one means also changing the 16
// in kLogOptions.
void CLogOptionsRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"DBNAME", m_DBNAME);
  fx.Bool(L"USERPERMISS", m_USERPERMISS);
  fx.Bool(L"SUBNET", m_SUBNET);
  fx.Bool(L"CLNTMGRGRPS", m_CLNTMGRGRPS);
  fx.Bool(L"LOGCONFIG", m_LOGCONFIG);
  fx.Bool(L"PARAMETERS", m_PARAMETERS);
  fx.Bool(L"CLNTDISC", m_CLNTDISC);
  fx.Bool(L"CLNTMANADD", m_CLNTMANADD);
  fx.Bool(L"CLNTDEL", m_CLNTDEL);
  fx.Bool(L"SWPKGREG", m_SWPKGREG);
  fx.Bool(L"SWPKGSTAT", m_SWPKGSTAT);
  fx.Bool(L"SWCATSTAT", m_SWCATSTAT);
  fx.Bool(L"LOGARCH", m_LOGARCH);
  fx.Bool(L"SCHEDUPD", m_SCHEDUPD);
  fx.Bool(L"MODUPD", m_MODUPD);
  fx.Bool(L"UPDSTATUS", m_UPDSTATUS);
}

CLogReportRecordset::CLogReportRecordset(DbConnection* database) : TableRecordset(database, kLogReports) {}

void CLogReportRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"NAME", m_NAME);
  fx.Text(L"DESCRIPTION", m_DESCRIPTION);
  fx.Text(L"USERID", m_USERID);
  fx.Date(L"STARTTIME", m_STARTTIME);
  fx.Date(L"ENDTIME", m_ENDTIME);
}

CqryLogWithErrDescRecordset::CqryLogWithErrDescRecordset(DbConnection* database)
    : TableRecordset(database, kLogWithErrDesc) {}

void CqryLogWithErrDescRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kLogWithErrDescFields, *this); }

CParamtrRecordset::CParamtrRecordset(DbConnection* database) : TableRecordset(database, kParameters) {}

void CParamtrRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kParamtrRecordsetFields, *this); }

CPendingRecordset::CPendingRecordset(DbConnection* database) : TableRecordset(database, kPending) {}

void CPendingRecordset::DoFieldExchange(FieldExchange& fx) {
  // Single-column mode applies only when a caller has set m_nFields to 1 after construction,
  // because the constructor sets it to the tuple's 14 entries. It binds one Long under the name
  // held in m_strSingleColumn, and IsUpdatable then returns false.
  if (m_nFields == 1) {
    fx.Long(m_strSingleColumn, m_lSingleValue);
    // Returning here keeps the 14 tuple members from being bound against a result that has only
    // one column.
    return;
  }
  ExchangeFields(fx, kPendingRecordsetFields, *this);
}

CRTPendRecordset::CRTPendRecordset(DbConnection* database) : TableRecordset(database, kCommands) {}

void CRTPendRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kRTPendRecordsetFields, *this); }

CVersionRecordset::CVersionRecordset(DbConnection* database) : TableRecordset(database, kVersions) {}

// Five calls, matching the literal 5 in kVersions; VERSIONID comes first as the key column.
void CVersionRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Long(L"VERSIONID", m_VERSIONID);
  fx.Text(L"VERSION", m_VERSION);
  fx.Bool(L"COMPATIBLE", m_COMPATIBLE);
  fx.Date(L"CONVERTIME", m_CONVERTIME);
  fx.Text(L"SWVERSION", m_SWVERSION);
}
