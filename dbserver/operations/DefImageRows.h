#pragma once
// A DEFIMAGE row as a DEFIMAGEINFO record.
#include "dbserver/operations/Records.h"
#include "dbserver/recordset/SoftwareRecordsets.h"

inline DEFIMAGEINFO ReadDefImageRow(const CDefImageRecordset& row) {
  return {row.m_DEFIMGNUM, row.m_MEDIASIZE, row.m_IMAGENAME, row.m_GROUP1, row.m_GROUP2, row.m_GROUP3, row.m_OS};
}
