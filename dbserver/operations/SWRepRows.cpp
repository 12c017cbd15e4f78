/*
 * Copies the current repository row into a SWREPINFO, giving its share path a trailing backslash.
 */
#include "dbserver/operations/SWRepRows.h"

#include "common/backslashes.h"

SWREPINFO ReadSWRepRow(const CSWRepRecordset& repositories) {
  SWREPINFO info;
  tolmira::tables::copy_fields<kSWRepRecordsetFields, kSWRepInfoFields>(repositories, info);
  info.SWREPPATH = WithTrailingBackslash(info.SWREPPATH);
  return info;
}
