#pragma once
// Recordsets of software and its distribution: DEFIMAGE, DEFSWPKG,
// SWPKGCAT, SWPKGS, SWREPS and SUBNET. One public member per bound column, in
// binding order. (SWREPPKG has no recordset; it is reached by statements.)
#include <cstdint>
#include <string>
#include <tuple>

#include "common/tables/defimage_columns.h"
#include "common/tables/defswpkg_columns.h"
#include "common/tables/subnet_columns.h"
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

// The members of CDefImageRecordset, in binding order, with their columns.
inline constexpr auto kDefImageRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace defimage = tolmira::tables::defimage;
  using Row = CDefImageRecordset;
  return std::make_tuple(
      Field{defimage::DEFIMGNUM, &Row::m_DEFIMGNUM}, Field{defimage::MEDIASIZE, &Row::m_MEDIASIZE},
      Field{defimage::IMAGENAME, &Row::m_IMAGENAME}, Field{defimage::GROUP1, &Row::m_GROUP1},
      Field{defimage::GROUP2, &Row::m_GROUP2}, Field{defimage::GROUP3, &Row::m_GROUP3},
      Field{defimage::OS, &Row::m_OS});
}();

// DEFSWPKG. No key: a row is found by all its values.
class CDefSWPkgRecordset : public TableRecordset {
 public:
  explicit CDefSWPkgRecordset(DbConnection* database = nullptr);

  std::int32_t m_SEQUENCE = 0;
  std::wstring m_SWPKGNAME;
  std::int32_t m_DEFIMGNUM = 0;

  void DoFieldExchange(FieldExchange& fx) override;
};

// The members of CDefSWPkgRecordset, in binding order, with their columns.
inline constexpr auto kDefSWPkgRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace defswpkg = tolmira::tables::defswpkg;
  using Row = CDefSWPkgRecordset;
  return std::make_tuple(
      Field{defswpkg::SEQUENCE, &Row::m_SEQUENCE}, Field{defswpkg::SWPKGNAME, &Row::m_SWPKGNAME},
      Field{defswpkg::DEFIMGNUM, &Row::m_DEFIMGNUM});
}();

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

// The members of CSubnetRecordset, in binding order, with their columns.
inline constexpr auto kSubnetRecordsetFields = [] {
  using tolmira::tables::Field;
  namespace subnet = tolmira::tables::subnet;
  using Row = CSubnetRecordset;
  return std::make_tuple(
      Field{subnet::SUBNET, &Row::m_SUBNET}, Field{subnet::SUBNETDS, &Row::m_SUBNETDS},
      Field{subnet::SUBNETMASK, &Row::m_SUBNETMASK}, Field{subnet::IP, &Row::m_IP},
      Field{subnet::SWREPID, &Row::m_SWREPID});
}();
