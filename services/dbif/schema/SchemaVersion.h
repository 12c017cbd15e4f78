#pragma once
// The schema version check and upgrade behind DB_CanUseDB.
//
// The database's version is the VERSION column of the row of table VERSION
// whose version is the highest as a number. The database is upgraded step by
// step with the statements of the upgrade file dbupgrade.ini, which lies in
// the folder of the running program (the service host, not this library):
// each finished step adds one VERSION row. Since the file's statements run as
// written, a file that others than its owner may write is refused.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/schema_version.h"
#include "platform/base/win_types.h"
#include "services/dbif/database/NTDatabase.h"
#include "services/dbif/VoskRecords.h"

// dbupgrade.ini in the folder of the running program.
std::filesystem::path UpgradeFilePath();

// DB_CanUseDB with the upgrade file given.
int CanUseDatabase(long handle, const wchar_t* requiredVersion, const wchar_t* softwareVersion, BOOL upgrade,
                   VERERR* result, const std::filesystem::path& upgradeFile);

// Brings the database of the handle from version `from` to version `to`
// with the steps of the upgrade file, writing the audit rows of the steps as
// "Tolmira Service"; 1, or 0 with the last error set.
int UpgradeDatabase(long handle, CNTDatabase& database, const std::wstring& from, const std::wstring& to,
                    std::wstring_view softwareVersion, const std::filesystem::path& upgradeFile);
