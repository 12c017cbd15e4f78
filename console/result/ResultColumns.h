#pragma once
// The result list's column sets: one per child-item type of the node shown,
// each column a header text and a width in pixels, all left-aligned.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct ResultColumn {
  std::wstring_view title;  // "%s" in the client set's agent column takes the product name
  int width;
};

// The set for nodes whose child items are of `childItemType`; the default
// set ("Name", "Description") for a type without a set of its own.
std::span<const ResultColumn> ResultColumnSet(std::int32_t childItemType);

// The header text of a column as the list shows it (the product name in
// place of "%s").
std::wstring ColumnTitle(const ResultColumn& column);

// The default-configuration set's three group columns: their index, and the
// group type ("group1" to "group3") whose description becomes the header.
inline constexpr int kFirstGroupColumn = 2;
inline constexpr int kGroupColumnCount = 3;
