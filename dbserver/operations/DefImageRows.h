#pragma once
// A DEFIMAGE row as a DEFIMAGEINFO record.
#include "dbserver/operations/Records.h"
#include "dbserver/recordset/SoftwareRecordsets.h"

inline DEFIMAGEINFO ReadDefImageRow(const CDefImageRecordset& row) {
  DEFIMAGEINFO image;
  tolmira::tables::copy_fields<kDefImageRecordsetFields, kDefImageInfoFields>(row, image);
  return image;
}
