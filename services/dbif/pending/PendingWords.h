#pragma once
// The words that stand for the pending-update enumerations in PENDING and in
// the services' reports.
#include <optional>
#include <string_view>

#include "services/dbif/VoskRecords.h"

// The PENDING.UPDTYPE word of an update type; none beyond BOOT.
std::optional<std::wstring_view> UpdateTypeWord(int type);
// The name of a pending status, PENDING to NEXT_LOGIN; none beyond.
std::optional<std::wstring_view> PendingStatusName(int status);

// The update type of a PENDING.UPDTYPE word, letter case ignored.
std::optional<UPDATE_TYPE> UpdateTypeOfWord(std::wstring_view word);
// The status of a word that PENDING.STATUS holds: PENDING, INPROGRESS and
// ERROR, letter case ignored.
std::optional<PENDING_STATUS> StatusOfStoredWord(std::wstring_view word);
// The status of one of the six status names, letter case ignored.
std::optional<PENDING_STATUS> StatusOfName(std::wstring_view word);

// The category word that marks a boot image, letter case ignored.
bool IsImageCategory(std::wstring_view category);
