#pragma once
// Recordsets of the clients, their views, groups and users: CLIENTS,
// CLIENTSREPORT, CLNTVIEW, CLSWPKGS, GROUPTYPE, GROUPVAL and PERMISS. One
// public member per bound column, in binding order.
#include <cstdint>
#include <string>

#include "dbserver/recordset/TableRecordset.h"

// CLIENTS, keyed by CLMACADD. Single-column mode (m_nFields 1, opened with
// a SELECT of its own): m_strSingleColumn "TotalNumbers" (any letter case)
// binds a number into m_lSingleValue, any other name a text into
// m_strSingleValue.
class CClientRecordset : public TableRecordset {
 public:
  explicit CClientRecordset(DbConnection* database = nullptr);

  std::wstring m_CLMACADD;
  std::wstring m_CLNAME;
  std::wstring m_IPADDR;
  std::wstring m_IPTYPE;
  std::wstring m_OS;
  std::wstring m_IMAGE;
  std::wstring m_OSLICKEY;
  std::wstring m_OSLICORG;
  std::wstring m_OSLICNAM;
  std::int32_t m_FLASHSZ = 0;
  std::wstring m_FLASHMFG;
  std::int32_t m_MEM = 0;
  std::wstring m_GROUP1;
  std::wstring m_GROUP2;
  std::wstring m_GROUP3;
  std::wstring m_GROUP4;
  std::wstring m_GROUP5;
  std::wstring m_GROUP6;
  tolmira::time::DateTime m_LASTDATETIME;
  std::wstring m_ICAVERSION;
  std::wstring m_RDPVERSION;
  std::wstring m_AGENTVERSION;
  std::wstring m_TASKBARVERSION;
  std::wstring m_IPSTACKVERSION;
  std::wstring m_SUBNET;
  std::wstring m_PLATFORM;
  std::wstring m_SERIALNUM;
  std::wstring m_LOCATION;
  std::wstring m_CONTACT;
  std::wstring m_CUSTOM1;
  std::wstring m_CUSTOM2;
  std::wstring m_CUSTOM3;
  std::int32_t m_CLIENTID = 0;
  std::wstring m_MGMTTYPE;
  std::wstring m_SUBNETMASK;
  std::wstring m_GATEWAY;
  std::wstring m_NTWRKSPEED;
  std::wstring m_DEFDOMAIN;
  BOOL m_DNS = FALSE;
  std::wstring m_DNS1;
  std::wstring m_DNS2;
  BOOL m_WINS = FALSE;
  std::wstring m_WINS1;
  std::wstring m_WINS2;
  std::wstring m_VERSION;
  std::wstring m_MODDATE;

  std::wstring m_strSingleColumn;
  std::int32_t m_lSingleValue = 0;
  std::wstring m_strSingleValue;

  void DoFieldExchange(FieldExchange& fx) override;

 protected:
  bool IsUpdatable() const override { return m_nFields != 1; }
};

// CLIENTSREPORT, keyed by NAME.
class CClientReportRecordset : public TableRecordset {
 public:
  explicit CClientReportRecordset(DbConnection* database = nullptr);

  std::wstring m_NAME;
  std::wstring m_DESCRIPTION;
  std::wstring m_VIEWNAME;
  std::wstring m_GROUP1;
  std::wstring m_GROUP2;
  std::wstring m_GROUP3;

  void DoFieldExchange(FieldExchange& fx) override;
};

// CLNTVIEW, keyed by VIEWNAME; sorted by "viewname" unless told otherwise.
class CClntViewRecordset : public TableRecordset {
 public:
  explicit CClntViewRecordset(DbConnection* database = nullptr);

  std::wstring m_VIEWNAME;
  std::wstring m_GROUP1;
  std::wstring m_GROUP2;
  std::wstring m_GROUP3;
  std::wstring m_USERID;

  void DoFieldExchange(FieldExchange& fx) override;
};

// CLSWPKGS: the packages applied to each client. No key: a row is found by
// all its values.
class CCLSWPKGSRecordset : public TableRecordset {
 public:
  explicit CCLSWPKGSRecordset(DbConnection* database = nullptr);

  std::wstring m_CLMACADD;
  std::wstring m_SWPKGNAM;
  std::int32_t m_TRANSID = 0;
  tolmira::time::DateTime m_SENDTIME;

  void DoFieldExchange(FieldExchange& fx) override;
};

// GROUPTYPE, keyed by GROUPNM.
class CGroupTypeRecordset : public TableRecordset {
 public:
  explicit CGroupTypeRecordset(DbConnection* database = nullptr);

  std::wstring m_GROUPNM;
  std::wstring m_GROUPDSC;
  BOOL m_KAVRINGP = FALSE;
  std::wstring m_USERDESC;

  void DoFieldExchange(FieldExchange& fx) override;
};

// GROUPVAL. No key.
class CGroupValRecordset : public TableRecordset {
 public:
  explicit CGroupValRecordset(DbConnection* database = nullptr);

  std::wstring m_GROUPNM;
  std::wstring m_GROUPVAL;

  void DoFieldExchange(FieldExchange& fx) override;
};

// PERMISS, keyed by USERID. Single-column mode (m_nFields 1): one number,
// named by m_strSingleColumn ("TotalCount" from the constructor), into
// m_lSingleValue.
class CPermissRecordset : public TableRecordset {
 public:
  explicit CPermissRecordset(DbConnection* database = nullptr);

  std::wstring m_USERID;
  BOOL m_ADMIN = FALSE;
  BOOL m_SWMGR = FALSE;
  BOOL m_REGISTER = FALSE;
  BOOL m_DISTRSW = FALSE;
  BOOL m_CLSEARCH = FALSE;
  BOOL m_DELCLNT = FALSE;
  BOOL m_MODPEND = FALSE;
  BOOL m_REPORT = FALSE;
  BOOL m_CHGCLGRP = FALSE;
  BOOL m_CRTSWCAT = FALSE;
  BOOL m_CHGCLINFO = FALSE;
  BOOL m_CRTCLVWS = FALSE;
  BOOL m_SUBNET = FALSE;
  std::wstring m_VIEWNAME;
  BOOL m_ARCHIVELOG = FALSE;
  BOOL m_REMOTESDW = FALSE;
  BOOL m_MANADDCLIENT = FALSE;

  std::wstring m_strSingleColumn;
  std::int32_t m_lSingleValue = 0;

  void DoFieldExchange(FieldExchange& fx) override;

 protected:
  bool IsUpdatable() const override { return m_nFields != 1; }
};
