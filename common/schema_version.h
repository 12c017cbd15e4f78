#pragma once
// The schema version of a database: the number that a VERSION text stands
// for, and the result of the check that the database server and the services'
// database interface both make against it.
#include <cstdint>
#include <optional>
#include <string_view>

// The result of the schema version check (CanUseDB, DB_CanUseDB). The
// database server gives only 0, 1, 4, 5 and 7; no check gives 6.
enum VERERR : std::int32_t {
  VERERR_SAME_VERSION = 0,        // the database has the required version
  VERERR_OLDER = 1,               // older, or no VERSION table, and no upgrade run
  VERERR_UPGRADED = 2,            // upgraded to the required version
  VERERR_UPGRADE_FAILED = 3,      // older, and the upgrade failed
  VERERR_NEWER_COMPATIBLE = 4,    // newer, and its newest VERSION row says compatible
  VERERR_NEWER_INCOMPATIBLE = 5,  // newer and not compatible
  VERERR_UPDATE_FAILED = 6,       // update failed (a value of the type that no check sets)
  VERERR_UNREADABLE = 7,          // the VERSION table exists but cannot be read
};

// A version text as a decimal number, as the C library reads a number: after
// leading blanks, the longest prefix of the form [sign] digits [. digits]
// [e [sign] digits] (digits on at least one side of the point), so "3.02" and
// "3.020" are equal and "3.02.29" reads as 3.02. The point is always '.',
// whatever the process's locale says. Nothing when the text does not begin
// with a number.
std::optional<double> SchemaVersionNumber(std::wstring_view text);
