#pragma once
// Conversions between the wide records that the services pass and the 8-bit
// forms that the library works with (UTF-8), field by field. A text that
// does not fit its 8-bit field is cut at a character boundary.
#include <string>
#include <string_view>

#include "mgmt/commands/MGTRecords.h"
#include "mgmt/commands/rpc/InitCopy.h"

// The parameters and both lists in 8-bit form.
InitCopy NarrowInitCopy(const InitStructW& init, wchar_t* const* subnets, IPRangeW* const* ranges);

ErrorStructW WidenErrorRecord(const ErrorStruct& err);

// One text field: the 8-bit form cut to `capacity - 1` bytes without
// splitting a character, and the wide form cut to `capacity - 1` characters.
void NarrowField(char* field, std::size_t capacity, std::wstring_view text);
void WidenField(wchar_t* field, std::size_t capacity, std::string_view text);

template <std::size_t N>
void NarrowField(char (&field)[N], std::wstring_view text) {
  NarrowField(field, N, text);
}

template <std::size_t N>
void WidenField(wchar_t (&field)[N], std::string_view text) {
  WidenField(field, N, text);
}
