#pragma once
// Recordsets of the audit log, the run-time settings and the work queues:
// ERRCODE, LOG, LOGOPTIONS, LOGREPORT, qryLogWithErrDesc, PARAMTR, PENDING,
// RTPEND and VERSION. One public member per bound column, in binding order.
#include <cstdint>
#include <string>
#include <tuple>

#include "common/tables/errcode_columns.h"
#include "common/tables/log_columns.h"
#include "common/tables/paramtr_columns.h"
#include "common/tables/pending_columns.h"
#include "common/tables/rtpend_columns.h"
#include "dbserver/recordset/TableRecordset.h"

// ERRCODE, keyed by ERRCODE.
class CErrCodeRecordset : public TableRecordset {
 public:
  explicit CErrCodeRecordset(DbConnection* database = nullptr);

  std::int32_t m_ERRCODE = 0;
  std::wstring m_ERRSDESC;
  std::wstring m_ERRLDESC;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The members of CErrCodeRecordset, in binding order, with their columns.
inline constexpr auto kErrCodeRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace errcode = tolmira::tables::errcode;
  using Row = CErrCodeRecordset;
  return std::make_tuple(
      Field{errcode::ERRCODE, &Row::m_ERRCODE}, Field{errcode::ERRSDESC, &Row::m_ERRSDESC},
      Field{errcode::ERRLDESC, &Row::m_ERRLDESC});
}();

// LOG, keyed by TRANSID (numbered by the database).
class CLogRecordset : public TableRecordset {
 public:
  explicit CLogRecordset(DbConnection* database = nullptr);

  std::int32_t m_TRANSID = 0;
  tolmira::time::DateTime m_CREATETIME;
  std::wstring m_CLMACADD;
  std::wstring m_SWPKGNAM;
  std::wstring m_ACTION;
  std::wstring m_USERID;
  std::int32_t m_ERRCODE = 0;
  std::wstring m_ERRDESC;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The members of CLogRecordset, in binding order, with their columns.
inline constexpr auto kLogRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace logs = tolmira::tables::logs;
  using Row = CLogRecordset;
  return std::make_tuple(
      Field{logs::TRANSID, &Row::m_TRANSID}, Field{logs::CREATETIME, &Row::m_CREATETIME},
      Field{logs::CLMACADD, &Row::m_CLMACADD}, Field{logs::SWPKGNAM, &Row::m_SWPKGNAM},
      Field{logs::ACTION, &Row::m_ACTION}, Field{logs::USERID, &Row::m_USERID}, Field{logs::ERRCODE, &Row::m_ERRCODE},
      Field{logs::ERRDESC, &Row::m_ERRDESC});
}();

// LOGOPTIONS, keyed by DBNAME: one flag per audit-log category.
class CLogOptionsRecordset : public TableRecordset {
 public:
  explicit CLogOptionsRecordset(DbConnection* database = nullptr);

  std::wstring m_DBNAME;
  BOOL m_USERPERMISS = FALSE;
  BOOL m_SUBNET = FALSE;
  BOOL m_CLNTMGRGRPS = FALSE;
  BOOL m_LOGCONFIG = FALSE;
  BOOL m_PARAMETERS = FALSE;
  BOOL m_CLNTDISC = FALSE;
  BOOL m_CLNTMANADD = FALSE;
  BOOL m_CLNTDEL = FALSE;
  BOOL m_SWPKGREG = FALSE;
  BOOL m_SWPKGSTAT = FALSE;
  BOOL m_SWCATSTAT = FALSE;
  BOOL m_LOGARCH = FALSE;
  BOOL m_SCHEDUPD = FALSE;
  BOOL m_MODUPD = FALSE;
  BOOL m_UPDSTATUS = FALSE;

  void DoFieldExchange(FieldExchange& fx) override;
};

// LOGREPORT, keyed by NAME.
class CLogReportRecordset : public TableRecordset {
 public:
  explicit CLogReportRecordset(DbConnection* database = nullptr);

  std::wstring m_NAME;
  std::wstring m_DESCRIPTION;
  std::wstring m_USERID;
  tolmira::time::DateTime m_STARTTIME;
  tolmira::time::DateTime m_ENDTIME;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The stored query qryLogWithErrDesc: every LOG row with the texts of its
// error code. Read only.
class CqryLogWithErrDescRecordset : public TableRecordset {
 public:
  explicit CqryLogWithErrDescRecordset(DbConnection* database = nullptr);

  std::int32_t m_TRANSID = 0;
  tolmira::time::DateTime m_CREATETIME;
  std::wstring m_CLMACADD;
  std::wstring m_SWPKGNAM;
  std::wstring m_ACTION;
  std::wstring m_USERID;
  std::wstring m_ERRSDESC;
  std::wstring m_ERRLDESC;
  std::int32_t m_ERRCODE = 0;
  std::wstring m_ERRDESC;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The members of CqryLogWithErrDescRecordset, in binding order: LOG's
// columns with the two texts of ERRCODE.
inline constexpr auto kLogWithErrDescFields = [] {
  using tolmira::tables::Field;
  namespace logs = tolmira::tables::logs;
  namespace errcode = tolmira::tables::errcode;
  using Row = CqryLogWithErrDescRecordset;
  return std::make_tuple(
      Field{logs::TRANSID, &Row::m_TRANSID}, Field{logs::CREATETIME, &Row::m_CREATETIME},
      Field{logs::CLMACADD, &Row::m_CLMACADD}, Field{logs::SWPKGNAM, &Row::m_SWPKGNAM},
      Field{logs::ACTION, &Row::m_ACTION}, Field{logs::USERID, &Row::m_USERID},
      Field{errcode::ERRSDESC, &Row::m_ERRSDESC}, Field{errcode::ERRLDESC, &Row::m_ERRLDESC},
      Field{logs::ERRCODE, &Row::m_ERRCODE}, Field{logs::ERRDESC, &Row::m_ERRDESC});
}();

// PARAMTR, keyed by DBNAME: the run-time parameters.
class CParamtrRecordset : public TableRecordset {
 public:
  explicit CParamtrRecordset(DbConnection* database = nullptr);

  std::wstring m_DBNAME;
  std::int32_t m_POLLINTR = 0;
  std::int32_t m_POLLINTP = 0;
  std::int32_t m_UPDTHRD = 0;
  BOOL m_RUNONCE = FALSE;
  std::wstring m_UPDSID;
  std::int32_t m_AUTOREFRESH = 0;
  BOOL m_NEXTBOOT = FALSE;
  BOOL m_DEFIMAGE = FALSE;
  std::int32_t m_WOLDELAY = 0;
  std::int32_t m_WOLMAXRTRY = 0;
  BOOL m_CLIENTSEC = FALSE;
  BOOL m_SWCOMPRESS = FALSE;
  std::int32_t m_IMPORTFLAG = 0;
  std::int32_t m_IMPTPOLL = 0;
  std::int32_t m_SNMPQRYRTRY = 0;
  std::int32_t m_SNMPQRYTIMEOUT = 0;
  std::wstring m_SNMPSETCMNT;
  std::wstring m_SNMPGETCMNT;
  BOOL m_IMMDRECONCILE = FALSE;
  std::int32_t m_CLINFOTIMEOUT = 0;
  tolmira::time::DateTime m_RECONCILETIME;
  std::int32_t m_IPWALKTIMEOUT = 0;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The members of CParamtrRecordset, in binding order, with their columns.
inline constexpr auto kParamtrRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace paramtr = tolmira::tables::paramtr;
  using Row = CParamtrRecordset;
  return std::make_tuple(
      Field{paramtr::DBNAME, &Row::m_DBNAME}, Field{paramtr::POLLINTR, &Row::m_POLLINTR},
      Field{paramtr::POLLINTP, &Row::m_POLLINTP}, Field{paramtr::UPDTHRD, &Row::m_UPDTHRD},
      Field{paramtr::RUNONCE, &Row::m_RUNONCE}, Field{paramtr::UPDSID, &Row::m_UPDSID},
      Field{paramtr::AUTOREFRESH, &Row::m_AUTOREFRESH}, Field{paramtr::NEXTBOOT, &Row::m_NEXTBOOT},
      Field{paramtr::DEFIMAGE, &Row::m_DEFIMAGE}, Field{paramtr::WOLDELAY, &Row::m_WOLDELAY},
      Field{paramtr::WOLMAXRTRY, &Row::m_WOLMAXRTRY}, Field{paramtr::CLIENTSEC, &Row::m_CLIENTSEC},
      Field{paramtr::SWCOMPRESS, &Row::m_SWCOMPRESS}, Field{paramtr::IMPORTFLAG, &Row::m_IMPORTFLAG},
      Field{paramtr::IMPTPOLL, &Row::m_IMPTPOLL}, Field{paramtr::SNMPQRYRTRY, &Row::m_SNMPQRYRTRY},
      Field{paramtr::SNMPQRYTIMEOUT, &Row::m_SNMPQRYTIMEOUT}, Field{paramtr::SNMPSETCMNT, &Row::m_SNMPSETCMNT},
      Field{paramtr::SNMPGETCMNT, &Row::m_SNMPGETCMNT}, Field{paramtr::IMMDRECONCILE, &Row::m_IMMDRECONCILE},
      Field{paramtr::CLINFOTIMEOUT, &Row::m_CLINFOTIMEOUT}, Field{paramtr::RECONCILETIME, &Row::m_RECONCILETIME},
      Field{paramtr::IPWALKTIMEOUT, &Row::m_IPWALKTIMEOUT});
}();

// PENDING, keyed by (CLMACADD, SWPKGNAM). Single-column mode (m_nFields 1,
// opened with a SELECT of its own): one number, by position, into
// m_lSingleValue; m_strSingleColumn starts empty.
class CPendingRecordset : public TableRecordset {
 public:
  explicit CPendingRecordset(DbConnection* database = nullptr);

  std::wstring m_CLMACADD;
  std::wstring m_SWPKGNAM;
  std::int32_t m_ORDER = 0;
  std::wstring m_UPDTYPE;
  tolmira::time::DateTime m_SCHDATETIME;
  tolmira::time::DateTime m_CRTDATETIME;
  std::wstring m_CRTUSER;
  tolmira::time::DateTime m_LCDATETIME;
  std::wstring m_LCUSER;
  std::wstring m_STATUS;
  std::wstring m_ERRDESC;
  std::int32_t m_MAXPOST = 0;
  std::int32_t m_TIMESTRIED = 0;
  tolmira::time::DateTime m_SUSPENDTILL;

  std::wstring m_strSingleColumn;
  std::int32_t m_lSingleValue = 0;

  void DoFieldExchange(FieldExchange& fx) override;

 protected:
  bool IsUpdatable() const override { return m_nFields != 1; }
};

// The members of CPendingRecordset, in binding order, with their columns.
inline constexpr auto kPendingRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace pending = tolmira::tables::pending;
  using Row = CPendingRecordset;
  return std::make_tuple(
      Field{pending::CLMACADD, &Row::m_CLMACADD}, Field{pending::SWPKGNAM, &Row::m_SWPKGNAM},
      Field{pending::ORDER, &Row::m_ORDER}, Field{pending::UPDTYPE, &Row::m_UPDTYPE},
      Field{pending::SCHDATETIME, &Row::m_SCHDATETIME}, Field{pending::CRTDATETIME, &Row::m_CRTDATETIME},
      Field{pending::CRTUSER, &Row::m_CRTUSER}, Field{pending::LCDATETIME, &Row::m_LCDATETIME},
      Field{pending::LCUSER, &Row::m_LCUSER}, Field{pending::STATUS, &Row::m_STATUS},
      Field{pending::ERRDESC, &Row::m_ERRDESC}, Field{pending::MAXPOST, &Row::m_MAXPOST},
      Field{pending::TIMESTRIED, &Row::m_TIMESTRIED}, Field{pending::SUSPENDTILL, &Row::m_SUSPENDTILL});
}();

// RTPEND, keyed by RTPENDID (numbered by the database).
class CRTPendRecordset : public TableRecordset {
 public:
  explicit CRTPendRecordset(DbConnection* database = nullptr);

  std::int32_t m_RTPENDID = 0;
  std::wstring m_CLMACADD;
  std::wstring m_ACTION;
  std::wstring m_ARG1;
  std::wstring m_ARG2;
  std::wstring m_ARG3;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The members of CRTPendRecordset, in binding order, with their columns.
inline constexpr auto kRTPendRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace rtpend = tolmira::tables::rtpend;
  using Row = CRTPendRecordset;
  return std::make_tuple(
      Field{rtpend::RTPENDID, &Row::m_RTPENDID}, Field{rtpend::CLMACADD, &Row::m_CLMACADD},
      Field{rtpend::ACTION, &Row::m_ACTION}, Field{rtpend::ARG1, &Row::m_ARG1}, Field{rtpend::ARG2, &Row::m_ARG2},
      Field{rtpend::ARG3, &Row::m_ARG3});
}();

// VERSION, keyed by VERSIONID (numbered by the database).
class CVersionRecordset : public TableRecordset {
 public:
  explicit CVersionRecordset(DbConnection* database = nullptr);

  std::int32_t m_VERSIONID = 0;
  std::wstring m_VERSION;
  BOOL m_COMPATIBLE = FALSE;
  tolmira::time::DateTime m_CONVERTIME;
  std::wstring m_SWVERSION;

  void DoFieldExchange(FieldExchange& fx) override;
};
