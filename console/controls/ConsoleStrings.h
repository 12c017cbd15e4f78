#pragma once
// The console's string table: texts by their resource id. The shared texts
// (product name, box captions) are built in; each part of the console adds
// its own texts once at start.
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/base/win_types.h"

namespace quillane {

inline constexpr UINT IDS_PRODUCT_NAME = 597;
inline constexpr UINT IDS_CAPTION_WARNING = 689;
inline constexpr UINT IDS_CAPTION_INFORMATION = 690;
inline constexpr UINT IDS_CAPTION_ERROR = 691;

// Adds (or replaces) texts of the table.
void AddConsoleStrings(std::initializer_list<std::pair<UINT, const wchar_t*>> strings);
// The text of `id`, empty when the table has none.
std::wstring LoadConsoleString(UINT id);

}  // namespace quillane
