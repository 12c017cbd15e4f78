// Default client configurations: the default images (DEFIMAGE) and the
// ordered default packages of each image (DEFSWPKG). Listing is open to
// everybody; adding, changing and deleting need a maintainer, an
// administrator or a holder of the distribute right.
//
// In the conditions of a change or delete, an empty group value stands for
// NULL, while an empty IMAGENAME, OS or SWPKGNAME and a number of 0 mean "not
// given" (except the SEQUENCE of a default package's change, which is always
// used). Every value is a statement parameter.
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/DebugTrace.h"
#include "dbserver/operations/DefImageRows.h"
#include "dbserver/recordset/FieldValues.h"
#include "dbserver/recordset/PlainRecordset.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/recordset/SqlTerms.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// String-table texts.
constexpr unsigned kFailedToOpen = 78;
constexpr unsigned kInvalidImage = 106;
constexpr unsigned kImageTable = 107;
constexpr unsigned kInvalidPackage = 108;
constexpr unsigned kPackageTable = 109;

// The right index of DISTRSW.
constexpr int kDistributeRight = 3;

constexpr std::wstring_view kCannotAddImage =
    L"Only Administrator or user has permission to maintain default image is allowed to modify default image";
constexpr std::wstring_view kCannotChangeImage =
    L"Only Administrator or user has permission to maintain default image is allow to modify default image";
constexpr std::wstring_view kCannotDeleteImage =
    L"Only Administrator or user has permission to maintain default software package is allow to delete default "
    L"image";
constexpr std::wstring_view kCannotChangePackage =
    L"Only Administrator or user has permission to maintain default software package is allow to modify default "
    L"software package";
constexpr std::wstring_view kCannotDeletePackage =
    L"Only Administrator or user has permission to delete default software package is allow to modify default "
    L"software package";
constexpr std::wstring_view kNoNumberLeft = L"No DEFIMGNUM is left above the largest one in DEFIMAGE";
constexpr std::wstring_view kNothingToDelete =
    L"No default software package given to delete: DEFIMGNUM, SWPKGNAME and SEQUENCE are all empty";

// A filter that reads no rows, for a recordset opened only to add one.
constexpr std::wstring_view kNoRows = L"1 = 0";

// The condition that finds default images by a record: the numbers and the
// name and system when given, the three groups always (empty: NULL).
SqlTerms DefImageCondition(const DEFIMAGEINFO& image) {
  SqlTerms condition(L" and ");
  if (image.DEFIMGNUM != 0) condition.Add(L"DEFIMGNUM = ?", image.DEFIMGNUM);
  if (image.MEDIASIZE != 0) condition.Add(L"MEDIASIZE = ?", image.MEDIASIZE);
  if (!image.IMAGENAME.empty()) condition.Add(L"IMAGENAME = ?", image.IMAGENAME);
  const std::wstring* groups[] = {&image.GROUP1, &image.GROUP2, &image.GROUP3};
  const std::wstring_view isNull[] = {L"GROUP1 is Null", L"GROUP2 is Null", L"GROUP3 is Null"};
  const std::wstring_view equals[] = {L"GROUP1 = ?", L"GROUP2 = ?", L"GROUP3 = ?"};
  for (int level = 0; level < 3; ++level) {
    if (groups[level]->empty()) {
      condition.Add(isNull[level]);
    } else {
      condition.Add(equals[level], *groups[level]);
    }
  }
  if (!image.OS.empty()) condition.Add(L"OS = ?", image.OS);
  return condition;
}

// One statement, committed or, on a database error, rolled back.
BOOL ExecuteInTransaction(CDatabaseIF& server, DbConnection* db, const std::wstring& sql,
                          const std::vector<odbc::Value>& parameters) {
  try {
    odbc::Transaction transaction(db->GetConnection());
    db->ExecuteSQL(sql, parameters);
    transaction.commit();
  } catch (const odbc::Error& error) {
    server.SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

odbc::Value NullIfEmpty(const std::wstring& text) { return text.empty() ? odbc::Value() : odbc::Value(text); }

// The number a new default image gets: one above the largest, 1 for the
// first. A failed query counts as an empty table (the table's key then
// refuses a number that is taken); nullopt when the largest number is the
// largest there is.
std::optional<std::int32_t> NextDefImageNumber(DbConnection* db) {
  std::int64_t largest = 0;
  try {
    CPlainRecordset maximum(db);
    maximum.Open(Recordset::OpenType::snapshot, L"Select max(DEFIMGNUM) as MAXDEFIMGNUM from DEFIMAGE",
                 Recordset::readOnly);
    if (!maximum.IsEOF() && !maximum.IsFieldNullAt(0)) largest = std::stoll(maximum.GetFieldValue(0));
  } catch (const odbc::Error& error) {
    DebugTrace(L"Numbering a default image: " + error.message());
  } catch (const std::logic_error&) {
    DebugTrace(L"Numbering a default image: the largest DEFIMGNUM is no number");
  }
  if (largest >= std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(largest + 1);
}

// An administrator, or else a holder of the distribute right; on refusal the
// operation's own text.
BOOL IsMaintainer(CDatabaseIF& server, DbConnection* db, std::wstring_view refusal) {
  if (server.IsAdministrator(db) || server.CheckRight(db, kDistributeRight)) return TRUE;
  server.SetLastErrorText(refusal);
  return FALSE;
}

}  // namespace

BOOL CDatabaseIF::GetDefImageList(DbConnection* db, std::list<DEFIMAGEINFO>** list) {
  g_DefImageList.clear();
  if (list == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidImage));
    return FALSE;
  }
  CDefImageRecordset images(db);
  images.m_strSort = L"DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3";
  if (!OpenRecordset(images, Recordset::OpenType::snapshot,
                     FormatServerString(kFailedToOpen, LoadServerString(kImageTable)))) {
    return FALSE;
  }
  try {
    for (; !images.IsEOF(); images.MoveNext()) {
      g_DefImageList.push_back(ReadDefImageRow(images));
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_DefImageList;
  return TRUE;
}

BOOL CDatabaseIF::GetDefSWPkgList(DbConnection* db, std::int32_t defImgNum, std::list<DEFSWPKGINFO>** list) {
  g_DefSWPkgList.clear();
  if (list == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidPackage));
    return FALSE;
  }
  CDefSWPkgRecordset packages(db);
  if (defImgNum != 0) packages.SetFilter(L"DEFIMGNUM = ?", {defImgNum});
  // Within one image by name, not by SEQUENCE.
  packages.m_strSort = L"DEFIMGNUM,SWPKGNAME,SEQUENCE";
  if (!OpenRecordset(packages, Recordset::OpenType::snapshot,
                     FormatServerString(kFailedToOpen, LoadServerString(kPackageTable)))) {
    return FALSE;
  }
  try {
    for (; !packages.IsEOF(); packages.MoveNext()) {
      DEFSWPKGINFO& package = g_DefSWPkgList.emplace_back();
      tolmira::tables::copy_fields<kDefSWPkgRecordsetFields, kDefSWPkgInfoFields>(packages, package);
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_DefSWPkgList;
  return TRUE;
}

BOOL CDatabaseIF::AddDefImage(DbConnection* db, DEFIMAGEINFO* image) {
  if (!IsMaintainer(*this, db, kCannotAddImage)) return FALSE;
  if (image == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidImage));
    return FALSE;
  }
  // DEFIMGNUM is the table's key: of two adds that reach the same number at
  // once, the second fails with the database's text instead of doubling it.
  const std::optional<std::int32_t> next = NextDefImageNumber(db);
  if (!next) {
    SetLastErrorText(kNoNumberLeft);
    return FALSE;
  }
  const std::int32_t number = *next;

  CDefImageRecordset images(db);
  images.SetFilter(std::wstring(kNoRows));
  if (!OpenRecordset(images, Recordset::OpenType::dynaset,
                     FormatServerString(kFailedToOpen, LoadServerString(kImageTable)))) {
    return FALSE;
  }
  try {
    images.AddNew();
    images.m_DEFIMGNUM = number;
    SetFieldsFrom(kDefImageRecordsetFields, images, kDefImageInfoFields, *image,
                  tolmira::tables::all_but(tolmira::tables::defimage::DEFIMGNUM));
    // The caller learns the number even when the write fails.
    image->DEFIMGNUM = number;
    images.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::AddDefSWPkg(DbConnection* db, const DEFSWPKGINFO* pkg) {
  if (!IsMaintainer(*this, db, kCannotChangePackage)) return FALSE;
  if (pkg == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidPackage));
    return FALSE;
  }
  // Neither the image nor the package nor a free SEQUENCE is required.
  CDefSWPkgRecordset packages(db);
  packages.SetFilter(std::wstring(kNoRows));
  if (!OpenRecordset(packages, Recordset::OpenType::dynaset,
                     FormatServerString(kFailedToOpen, LoadServerString(kPackageTable)))) {
    return FALSE;
  }
  try {
    packages.AddNew();
    SetFieldsFrom(kDefSWPkgRecordsetFields, packages, kDefSWPkgInfoFields, *pkg, tolmira::tables::every_column);
    packages.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::ModifyDefImage(DbConnection* db, const DEFIMAGEINFO* oldImage, const DEFIMAGEINFO* newImage) {
  if (!IsMaintainer(*this, db, kCannotChangeImage)) return FALSE;
  if (oldImage == nullptr || newImage == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidImage));
    return FALSE;
  }
  // A size of 0 and an empty name or system keep the stored ones; the groups
  // are always set, an empty one to NULL. DEFIMGNUM never changes.
  SqlTerms assignments(L", ");
  if (newImage->MEDIASIZE != 0) assignments.Add(L"MEDIASIZE = ?", newImage->MEDIASIZE);
  if (!newImage->IMAGENAME.empty()) assignments.Add(L"IMAGENAME = ?", newImage->IMAGENAME);
  assignments.Add(L"GROUP1 = ?", NullIfEmpty(newImage->GROUP1));
  assignments.Add(L"GROUP2 = ?", NullIfEmpty(newImage->GROUP2));
  assignments.Add(L"GROUP3 = ?", NullIfEmpty(newImage->GROUP3));
  if (!newImage->OS.empty()) assignments.Add(L"OS = ?", newImage->OS);
  const SqlTerms condition = DefImageCondition(*oldImage);
  return ExecuteInTransaction(*this, db, L"update DEFIMAGE set " + assignments.text() + L" where " + condition.text(),
                              JoinedParameters(assignments, condition));
}

BOOL CDatabaseIF::ModifyDefSWPkg(DbConnection* db, const DEFSWPKGINFO* oldPkg, const DEFSWPKGINFO* newPkg) {
  if (!IsMaintainer(*this, db, kCannotChangePackage)) return FALSE;
  if (oldPkg == nullptr || newPkg == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidPackage));
    return FALSE;
  }
  // SEQUENCE is always set and always part of the condition, even when 0.
  SqlTerms assignments(L", ");
  if (newPkg->DEFIMGNUM != 0) assignments.Add(L"DEFIMGNUM = ?", newPkg->DEFIMGNUM);
  if (!newPkg->SWPKGNAME.empty()) assignments.Add(L"SWPKGNAME = ?", newPkg->SWPKGNAME);
  assignments.Add(L"SEQUENCE = ?", newPkg->SEQUENCE);
  SqlTerms condition(L" and ");
  if (oldPkg->DEFIMGNUM != 0) condition.Add(L"DEFIMGNUM = ?", oldPkg->DEFIMGNUM);
  if (!oldPkg->SWPKGNAME.empty()) condition.Add(L"SWPKGNAME = ?", oldPkg->SWPKGNAME);
  condition.Add(L"SEQUENCE = ?", oldPkg->SEQUENCE);
  return ExecuteInTransaction(*this, db, L"update DEFSWPKG set " + assignments.text() + L" where " + condition.text(),
                              JoinedParameters(assignments, condition));
}

BOOL CDatabaseIF::DeleteDefImage(DbConnection* db, const DEFIMAGEINFO* image) {
  if (!IsMaintainer(*this, db, kCannotDeleteImage)) return FALSE;
  if (image == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidImage));
    return FALSE;
  }
  // The image's default packages stay; callers delete them first.
  const SqlTerms condition = DefImageCondition(*image);
  return ExecuteInTransaction(*this, db, L"delete from DEFIMAGE where " + condition.text(), condition.parameters());
}

BOOL CDatabaseIF::DeleteDefSWPkg(DbConnection* db, const DEFSWPKGINFO* pkg) {
  if (!IsMaintainer(*this, db, kCannotDeletePackage)) return FALSE;
  if (pkg == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidPackage));
    return FALSE;
  }
  // Given only DEFIMGNUM, every package of that image goes.
  SqlTerms condition(L" and ");
  if (pkg->DEFIMGNUM != 0) condition.Add(L"DEFIMGNUM = ?", pkg->DEFIMGNUM);
  if (!pkg->SWPKGNAME.empty()) condition.Add(L"SWPKGNAME = ?", pkg->SWPKGNAME);
  if (pkg->SEQUENCE != 0) condition.Add(L"SEQUENCE = ?", pkg->SEQUENCE);
  // A record without any value must not empty the whole table.
  if (condition.empty()) {
    SetLastErrorText(kNothingToDelete);
    return FALSE;
  }
  return ExecuteInTransaction(*this, db, L"delete from DEFSWPKG where " + condition.text(), condition.parameters());
}
