#pragma once
// The audit-log categories: for each category index, its flag column in
// LOGOPTIONS and its field in LOGOPTIONSINFO. Index 3 names no category.
#include <array>

#include "dbserver/operations/Records.h"
#include "dbserver/recordset/ServiceRecordsets.h"

struct LogCategory {
  unsigned index;
  BOOL CLogOptionsRecordset::*column;
  BOOL LOGOPTIONSINFO::*option;
};

inline constexpr std::array<LogCategory, 15> kLogCategories{{
    {0, &CLogOptionsRecordset::m_USERPERMISS, &LOGOPTIONSINFO::USERPERMISS},
    {1, &CLogOptionsRecordset::m_SUBNET, &LOGOPTIONSINFO::SUBNET},
    {2, &CLogOptionsRecordset::m_CLNTMGRGRPS, &LOGOPTIONSINFO::CLNTMGRGRPS},
    {4, &CLogOptionsRecordset::m_LOGCONFIG, &LOGOPTIONSINFO::LOGCONFIG},
    {5, &CLogOptionsRecordset::m_PARAMETERS, &LOGOPTIONSINFO::PARAMETERS},
    {6, &CLogOptionsRecordset::m_CLNTDISC, &LOGOPTIONSINFO::CLNTDISC},
    {7, &CLogOptionsRecordset::m_CLNTMANADD, &LOGOPTIONSINFO::CLNTMANADD},
    {8, &CLogOptionsRecordset::m_CLNTDEL, &LOGOPTIONSINFO::CLNTDEL},
    {9, &CLogOptionsRecordset::m_SWPKGREG, &LOGOPTIONSINFO::SWPKGREG},
    {10, &CLogOptionsRecordset::m_SWPKGSTAT, &LOGOPTIONSINFO::SWPKGSTAT},
    {11, &CLogOptionsRecordset::m_SWCATSTAT, &LOGOPTIONSINFO::SWCATSTAT},
    {12, &CLogOptionsRecordset::m_LOGARCH, &LOGOPTIONSINFO::LOGARCH},
    {13, &CLogOptionsRecordset::m_SCHEDUPD, &LOGOPTIONSINFO::SCHEDUPD},
    {14, &CLogOptionsRecordset::m_MODUPD, &LOGOPTIONSINFO::MODUPD},
    {15, &CLogOptionsRecordset::m_UPDSTATUS, &LOGOPTIONSINFO::UPDSTATUS},
}};
