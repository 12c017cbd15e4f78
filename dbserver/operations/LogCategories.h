/*
 * A constant table that ties each audit-log category index to its LOGOPTIONS column name and to
 * pointers to the matching flag in a CLogOptionsRecordset row and in a LOGOPTIONSINFO record. Code
 * can then move or name every flag with one loop over kLogCategories rather than with code for
 * each field.
 */
#pragma once
// The audit-log categories: for each category index, its flag column in
// LOGOPTIONS (by name and as the recordset's member) and its field in
// LOGOPTIONSINFO. Index 3 names no category.
#include <array>

#include "dbserver/operations/Records.h"
#include "dbserver/recordset/ServiceRecordsets.h"

struct LogCategory {
  // The category number, not the position in the array: 3 is skipped, so the entry at position 3
  // has index 4 and the last entry has index 15.
  unsigned index;
  const wchar_t* name;
  // Used as row.*column to reach that category's flag in an open recordset row.
  BOOL CLogOptionsRecordset::*column;
  // Used as info.*option to reach the same category's flag in a LOGOPTIONSINFO record.
  BOOL LOGOPTIONSINFO::*option;
};

// Fifteen entries in rising index order. A further category needs the size raised, and a missing
// initializer would leave an entry zeroed with null pointers.
inline constexpr std::array<LogCategory, 15> kLogCategories{{
    {0, L"USERPERMISS", &CLogOptionsRecordset::m_USERPERMISS, &LOGOPTIONSINFO::USERPERMISS},
    {1, L"SUBNET", &CLogOptionsRecordset::m_SUBNET, &LOGOPTIONSINFO::SUBNET},
    {2, L"CLNTMGRGRPS", &CLogOptionsRecordset::m_CLNTMGRGRPS, &LOGOPTIONSINFO::CLNTMGRGRPS},
    {4, L"LOGCONFIG", &CLogOptionsRecordset::m_LOGCONFIG, &LOGOPTIONSINFO::LOGCONFIG},
    {5, L"PARAMETERS", &CLogOptionsRecordset::m_PARAMETERS, &LOGOPTIONSINFO::PARAMETERS},
    {6, L"CLNTDISC", &CLogOptionsRecordset::m_CLNTDISC, &LOGOPTIONSINFO::CLNTDISC},
    {7, L"CLNTMANADD", &CLogOptionsRecordset::m_CLNTMANADD, &LOGOPTIONSINFO::CLNTMANADD},
    {8, L"CLNTDEL", &CLogOptionsRecordset::m_CLNTDEL, &LOGOPTIONSINFO::CLNTDEL},
    {9, L"SWPKGREG", &CLogOptionsRecordset::m_SWPKGREG, &LOGOPTIONSINFO::SWPKGREG},
    {10, L"SWPKGSTAT", &CLogOptionsRecordset::m_SWPKGSTAT, &LOGOPTIONSINFO::SWPKGSTAT},
    {11, L"SWCATSTAT", &CLogOptionsRecordset::m_SWCATSTAT, &LOGOPTIONSINFO::SWCATSTAT},
    {12, L"LOGARCH", &CLogOptionsRecordset::m_LOGARCH, &LOGOPTIONSINFO::LOGARCH},
    {13, L"SCHEDUPD", &CLogOptionsRecordset::m_SCHEDUPD, &LOGOPTIONSINFO::SCHEDUPD},
    {14, L"MODUPD", &CLogOptionsRecordset::m_MODUPD, &LOGOPTIONSINFO::MODUPD},
    {15, L"UPDSTATUS", &CLogOptionsRecordset::m_UPDSTATUS, &LOGOPTIONSINFO::UPDSTATUS},
}};
