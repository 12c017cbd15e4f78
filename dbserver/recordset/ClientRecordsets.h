/*
 * Each class holds one row of its table in public members, bound column by column through
 * DoFieldExchange. Open fills those members, and AddNew, Edit, Update and Delete write them back
 * through the Recordset machinery. kClientRecordsetFields and kClSwPkgsRecordsetFields pair each
 * member with its column constant, in the form that ExchangeFields and SetFieldsFrom take. The two
 * classes with a single-column mode report themselves read-only while in it, so only their one
 * fetched value is usable then.
 */
#pragma once
// Recordsets of the clients, their views, groups and users: CLIENTS,
// CLIENTSREPORT, CLNTVIEW, CLSWPKGS, GROUPTYPE, GROUPVAL and PERMISS. One
// public member per bound column, in binding order.
#include <cstdint>
#include <string>
#include <tuple>

#include "common/tables/clients_columns.h"
#include "common/tables/clswpkgs_columns.h"
#include "dbserver/recordset/TableRecordset.h"

// CLIENTS, keyed by CLMACADD. Single-column mode (m_nFields 1, opened with
// a SELECT of its own): m_strSingleColumn "TotalNumbers" (any letter case)
// binds a number into m_lSingleValue, any other name a text into
// m_strSingleValue.
class CClientRecordset : public TableRecordset {
 public:
  explicit CClientRecordset(DbConnection* database = nullptr);

  // Edit and Delete find the row by the key cells as they were read, not by this member, so an
  // Edit that changes m_CLMACADD rewrites the key of the row it started from.
  std::wstring m_CLMACADD;
  std::wstring m_CLNAME;
  std::wstring m_IPADDR;
  std::wstring m_IPTYPE;
  std::wstring m_OS;
  std::wstring m_IMAGE;
  std::wstring m_OSLICKEY;
  std::wstring m_OSLICORG;
  std::wstring m_OSLICNAM;
  // The 0 here only holds before the first read. AddNew sets a number to Recordset::kPseudoNull
  // and Update inserts it only once the caller gives another value, so setting it to 0 does write
  // 0.
  std::int32_t m_FLASHSZ = 0;
  std::wstring m_FLASHMFG;
  std::int32_t m_MEM = 0;
  std::wstring m_GROUP1;
  std::wstring m_GROUP2;
  std::wstring m_GROUP3;
  std::wstring m_GROUP4;
  std::wstring m_GROUP5;
  std::wstring m_GROUP6;
  // A NULL column reads as a null DateTime; only IsFieldNull tells it apart from a stored value.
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
  // When bound as a flag, Update writes 0 or 1, so a member holding 2 is stored as 1.
  BOOL m_DNS = FALSE;
  std::wstring m_DNS1;
  std::wstring m_DNS2;
  BOOL m_WINS = FALSE;
  std::wstring m_WINS1;
  std::wstring m_WINS2;
  std::wstring m_VERSION;
  std::wstring m_MODDATE;

  // Meant to be set together with m_nFields = 1 and a SELECT of the caller's own.
  std::wstring m_strSingleColumn;
  std::int32_t m_lSingleValue = 0;
  std::wstring m_strSingleValue;

  void DoFieldExchange(FieldExchange& fx) override;

 protected:
  // In single-column mode CanUpdate is false, so AddNew, Edit and Delete throw odbc::Error instead
  // of writing a one-column row.
  bool IsUpdatable() const override { return m_nFields != 1; }
};

// The members of CClientRecordset, in binding order, with their columns.
inline constexpr auto kClientRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace clients = tolmira::tables::clients;
  using Row = CClientRecordset;
  // The lambda runs at compile time. Each Field's member type decides whether ExchangeFields calls
  // Text, Date, Bool or Long. Keep the order in step with DoFieldExchange, since Open binds a
  // caller's own SELECT by position.
  return std::make_tuple(
      Field{clients::CLMACADD, &Row::m_CLMACADD}, Field{clients::CLNAME, &Row::m_CLNAME},
      Field{clients::IPADDR, &Row::m_IPADDR}, Field{clients::IPTYPE, &Row::m_IPTYPE}, Field{clients::OS, &Row::m_OS},
      Field{clients::IMAGE, &Row::m_IMAGE}, Field{clients::OSLICKEY, &Row::m_OSLICKEY},
      Field{clients::OSLICORG, &Row::m_OSLICORG}, Field{clients::OSLICNAM, &Row::m_OSLICNAM},
      Field{clients::FLASHSZ, &Row::m_FLASHSZ}, Field{clients::FLASHMFG, &Row::m_FLASHMFG},
      Field{clients::MEM, &Row::m_MEM}, Field{clients::GROUP1, &Row::m_GROUP1},
      Field{clients::GROUP2, &Row::m_GROUP2}, Field{clients::GROUP3, &Row::m_GROUP3},
      Field{clients::GROUP4, &Row::m_GROUP4}, Field{clients::GROUP5, &Row::m_GROUP5},
      Field{clients::GROUP6, &Row::m_GROUP6}, Field{clients::LASTDATETIME, &Row::m_LASTDATETIME},
      Field{clients::ICAVERSION, &Row::m_ICAVERSION}, Field{clients::RDPVERSION, &Row::m_RDPVERSION},
      Field{clients::AGENTVERSION, &Row::m_AGENTVERSION}, Field{clients::TASKBARVERSION, &Row::m_TASKBARVERSION},
      Field{clients::IPSTACKVERSION, &Row::m_IPSTACKVERSION}, Field{clients::SUBNET, &Row::m_SUBNET},
      Field{clients::PLATFORM, &Row::m_PLATFORM}, Field{clients::SERIALNUM, &Row::m_SERIALNUM},
      Field{clients::LOCATION, &Row::m_LOCATION}, Field{clients::CONTACT, &Row::m_CONTACT},
      Field{clients::CUSTOM1, &Row::m_CUSTOM1}, Field{clients::CUSTOM2, &Row::m_CUSTOM2},
      Field{clients::CUSTOM3, &Row::m_CUSTOM3}, Field{clients::CLIENTID, &Row::m_CLIENTID},
      Field{clients::MGMTTYPE, &Row::m_MGMTTYPE}, Field{clients::SUBNETMASK, &Row::m_SUBNETMASK},
      Field{clients::GATEWAY, &Row::m_GATEWAY}, Field{clients::NTWRKSPEED, &Row::m_NTWRKSPEED},
      Field{clients::DEFDOMAIN, &Row::m_DEFDOMAIN}, Field{clients::DNS, &Row::m_DNS},
      Field{clients::DNS1, &Row::m_DNS1}, Field{clients::DNS2, &Row::m_DNS2}, Field{clients::WINS, &Row::m_WINS},
      Field{clients::WINS1, &Row::m_WINS1}, Field{clients::WINS2, &Row::m_WINS2},
      Field{clients::VERSION, &Row::m_VERSION}, Field{clients::MODDATE, &Row::m_MODDATE});
}();

// CLIENTSREPORT, keyed by NAME.
class CClientReportRecordset : public TableRecordset {
 public:
  explicit CClientReportRecordset(DbConnection* database = nullptr);

  // The key cells come from the row as read, so changing m_NAME in an Edit renames that row rather
  // than moving to another.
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

  // As with every key here, changing this member in an Edit rewrites the key of the row that was
  // read.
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

  // Without a key, Update and Delete match on every bound column, so two rows with equal values
  // are both changed or both deleted through either one.
  std::wstring m_CLMACADD;
  std::wstring m_SWPKGNAM;
  std::int32_t m_TRANSID = 0;
  tolmira::time::DateTime m_SENDTIME;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The members of CCLSWPKGSRecordset, in binding order, with their columns.
inline constexpr auto kClSwPkgsRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace clswpkgs = tolmira::tables::clswpkgs;
  using Row = CCLSWPKGSRecordset;
  // Same form as kClientRecordsetFields; the order must match the class's binding order.
  return std::make_tuple(
      Field{clswpkgs::CLMACADD, &Row::m_CLMACADD}, Field{clswpkgs::SWPKGNAM, &Row::m_SWPKGNAM},
      Field{clswpkgs::TRANSID, &Row::m_TRANSID}, Field{clswpkgs::SENDTIME, &Row::m_SENDTIME});
}();

// GROUPTYPE, keyed by GROUPNM.
class CGroupTypeRecordset : public TableRecordset {
 public:
  explicit CGroupTypeRecordset(DbConnection* database = nullptr);

  // Matched case-insensitively against the bound column names when a row is looked up for Edit or
  // Delete.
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

  // Like CLSWPKGS, a row is matched on both values, so duplicate pairs are deleted together.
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
  // When bound as flags, each is written as 0 or 1. IsFieldDirty therefore sees no change from 1
  // to 5, since both are collected as 1.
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

  // Single-column mode has no text value, unlike CClientRecordset.
  std::wstring m_strSingleColumn;
  std::int32_t m_lSingleValue = 0;

  void DoFieldExchange(FieldExchange& fx) override;

 protected:
  bool IsUpdatable() const override { return m_nFields != 1; }
};
