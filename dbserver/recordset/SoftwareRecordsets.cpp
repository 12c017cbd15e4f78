/*
 * Describes each software-distribution recordset with a namespace-scope TableInfo giving its
 * table, connect string, key columns and bound-column count, then binds the members in
 * DoFieldExchange. DEFIMAGE, DEFSWPKG, SWREPS and SUBNET walk their field tuples with
 * ExchangeFields, and the tuple sizes supply their counts. SWPKGCAT and SWPKGS list their columns
 * by hand, against the literals 4 and 10.
 */
#include "dbserver/recordset/SoftwareRecordsets.h"

namespace {

constexpr std::wstring_view kDefImageKey[] = {L"DEFIMGNUM"};
constexpr std::wstring_view kCategoryKey[] = {L"SWPKGCAT"};
constexpr std::wstring_view kPackageKey[] = {L"SWPKGNAM"};
constexpr std::wstring_view kRepositoryKey[] = {L"SWREPID"};
constexpr std::wstring_view kSubnetKey[] = {L"SUBNET"};

constexpr TableInfo kDefImages{L"DEFIMAGE", L"ODBC;DSN=Tolmira2.0Access", kDefImageKey,
                               std::tuple_size_v<decltype(kDefImageRecordsetFields)>};
// The empty braces give KeyColumns an empty span while readOnly keeps its default false, so
// IsUpdatable still returns true.
constexpr TableInfo kDefPackages{L"DEFSWPKG", L"ODBC;DSN=Tolmira2.0Access", {},
                                 std::tuple_size_v<decltype(kDefSWPkgRecordsetFields)>};
constexpr TableInfo kCategories{L"SWPKGCAT", L"ODBC;DSN=Tolmira2.0Access", kCategoryKey, 4};
constexpr TableInfo kPackages{L"SWPKGS", L"ODBC;DSN=Tolmira2.0Access", kPackageKey, 10};
// SWREPS and SUBNET carry a different connect string from the other tables here, so
// GetDefaultConnect points them at a separate data source.
constexpr TableInfo kRepositories{L"SWREPS", L"ODBC;DSN=Tolmira-SQLServer", kRepositoryKey,
                                  std::tuple_size_v<decltype(kSWRepRecordsetFields)>};
constexpr TableInfo kSubnets{L"SUBNET", L"ODBC;DSN=Tolmira-SQLServer", kSubnetKey,
                             std::tuple_size_v<decltype(kSubnetRecordsetFields)>};

}  // namespace

CDefImageRecordset::CDefImageRecordset(DbConnection* database) : TableRecordset(database, kDefImages) {}

void CDefImageRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kDefImageRecordsetFields, *this); }

CDefSWPkgRecordset::CDefSWPkgRecordset(DbConnection* database) : TableRecordset(database, kDefPackages) {}

void CDefSWPkgRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kDefSWPkgRecordsetFields, *this); }

CSWPkgCatRecordset::CSWPkgCatRecordset(DbConnection* database) : TableRecordset(database, kCategories) {}

// Columns are bound in call order; these four calls must stay equal to the 4 in kCategories.
void CSWPkgCatRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"SWPKGCAT", m_SWPKGCAT);
  fx.Text(L"CATDESC", m_CATDESC);
  fx.Bool(L"KAVRINCT", m_KAVRINCT);
  fx.Bool(L"ACTIVE", m_ACTIVE);
}

CSWPkgRecordset::CSWPkgRecordset(DbConnection* database) : TableRecordset(database, kPackages) {}

// Ten calls, matching the 10 in kPackages; SWPKGNAM, bound first, is also the key column named by
// kPackageKey.
void CSWPkgRecordset::DoFieldExchange(FieldExchange& fx) {
  fx.Text(L"SWPKGNAM", m_SWPKGNAM);
  fx.Text(L"SWPKGCAT", m_SWPKGCAT);
  fx.Bool(L"KAVRINPK", m_KAVRINPK);
  fx.Text(L"SWPKGDSC", m_SWPKGDSC);
  fx.Text(L"SCRIPTFILE", m_SCRIPTFILE);
  fx.Text(L"OS", m_OS);
  fx.Bool(L"ACTIVE", m_ACTIVE);
  fx.Text(L"INSTYPE", m_INSTYPE);
  fx.Text(L"CLMACADD", m_CLMACADD);
  fx.Date(L"CREATETIME", m_CREATETIME);
}

CSWRepRecordset::CSWRepRecordset(DbConnection* database) : TableRecordset(database, kRepositories) {}

void CSWRepRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kSWRepRecordsetFields, *this); }

CSubnetRecordset::CSubnetRecordset(DbConnection* database) : TableRecordset(database, kSubnets) {}

void CSubnetRecordset::DoFieldExchange(FieldExchange& fx) { ExchangeFields(fx, kSubnetRecordsetFields, *this); }
