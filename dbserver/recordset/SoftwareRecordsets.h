#pragma once
// Recordsets of software and its distribution: DEFIMAGE, DEFSWPKG,
// SWPKGCAT, SWPKGS, SWREPS and SUBNET. One public member per bound column, in
// binding order. (SWREPPKG has no recordset; it is reached by statements.)
#include <cstdint>
#include <string>
#include <tuple>

#include "common/tables/swreps_columns.h"
#include "dbserver/recordset/TableRecordset.h"

// DEFIMAGE, keyed by DEFIMGNUM.
class CDefImageRecordset : public TableRecordset {
 public:
  explicit CDefImageRecordset(DbConnection* database = nullptr);

  std::int32_t m_DEFIMGNUM = 0;
  std::int32_t m_MEDIASIZE = 0;
  std::wstring m_IMAGENAME;
  std::wstring m_GROUP1;
  std::wstring m_GROUP2;
  std::wstring m_GROUP3;
  std::wstring m_OS;

  void DoFieldExchange(FieldExchange& fx) override;
};

// DEFSWPKG. No key: a row is found by all its values.
class CDefSWPkgRecordset : public TableRecordset {
 public:
  explicit CDefSWPkgRecordset(DbConnection* database = nullptr);

  std::int32_t m_SEQUENCE = 0;
  std::wstring m_SWPKGNAME;
  std::int32_t m_DEFIMGNUM = 0;

  void DoFieldExchange(FieldExchange& fx) override;
};

// SWPKGCAT, keyed by SWPKGCAT.
class CSWPkgCatRecordset : public TableRecordset {
 public:
  explicit CSWPkgCatRecordset(DbConnection* database = nullptr);

  std::wstring m_SWPKGCAT;
  std::wstring m_CATDESC;
  BOOL m_KAVRINCT = FALSE;
  BOOL m_ACTIVE = FALSE;

  void DoFieldExchange(FieldExchange& fx) override;
};

// SWPKGS, keyed by SWPKGNAM.
class CSWPkgRecordset : public TableRecordset {
 public:
  explicit CSWPkgRecordset(DbConnection* database = nullptr);

  std::wstring m_SWPKGNAM;
  std::wstring m_SWPKGCAT;
  BOOL m_KAVRINPK = FALSE;
  std::wstring m_SWPKGDSC;
  std::wstring m_SCRIPTFILE;
  std::wstring m_OS;
  BOOL m_ACTIVE = FALSE;
  std::wstring m_INSTYPE;
  std::wstring m_CLMACADD;
  tolmira::time::DateTime m_CREATETIME;

  void DoFieldExchange(FieldExchange& fx) override;
};

// SWREPS, keyed by SWREPID (numbered by the database).
class CSWRepRecordset : public TableRecordset {
 public:
  explicit CSWRepRecordset(DbConnection* database = nullptr);

  std::int32_t m_SWREPID = 0;
  std::wstring m_SWREPNAME;
  std::wstring m_SWREPPATH;
  std::wstring m_SWREPUSR;
  std::wstring m_SWREPPWD;
  std::wstring m_FTPPATH;
  std::wstring m_FTPUSR;
  std::wstring m_FTPPWD;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The members of CSWRepRecordset, in binding order, with their columns.
inline constexpr auto kSWRepRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace swreps = tolmira::tables::swreps;
  using Row = CSWRepRecordset;
  return std::make_tuple(
      Field{swreps::SWREPID, &Row::m_SWREPID}, Field{swreps::SWREPNAME, &Row::m_SWREPNAME},
      Field{swreps::SWREPPATH, &Row::m_SWREPPATH}, Field{swreps::SWREPUSR, &Row::m_SWREPUSR},
      Field{swreps::SWREPPWD, &Row::m_SWREPPWD}, Field{swreps::FTPPATH, &Row::m_FTPPATH},
      Field{swreps::FTPUSR, &Row::m_FTPUSR}, Field{swreps::FTPPWD, &Row::m_FTPPWD});
}();

// SUBNET, keyed by SUBNET.
class CSubnetRecordset : public TableRecordset {
 public:
  explicit CSubnetRecordset(DbConnection* database = nullptr);

  std::wstring m_SUBNET;
  std::wstring m_SUBNETDS;
  std::wstring m_SUBNETMASK;
  std::wstring m_IP;
  std::int32_t m_SWREPID = 0;

  void DoFieldExchange(FieldExchange& fx) override;
};
