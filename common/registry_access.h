#pragma once
// One-value registry reads and writes of the service routines.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

// The longest text ReadRegString reads, and the smallest output it accepts
// (in characters, counting the terminator).
inline constexpr std::size_t kRegStringChars = 260;

// Reads a REG_SZ or REG_EXPAND_SZ value (unexpanded) of at most 259
// characters into `out`. False at once, without touching the registry, when
// `out_size` is below 260; false, `out` unchanged, when the key or value is
// missing, of another type or longer.
bool ReadRegString(const tolmira::registry::Key& root, std::wstring_view subkey,
                   std::wstring_view value_name, std::wstring& out, std::size_t out_size);

// Reads a REG_DWORD value; false, `out` unchanged, when it is missing or of
// another type.
bool ReadRegDword(const tolmira::registry::Key& root, std::wstring_view subkey,
                  std::wstring_view value_name, DWORD& out);

// Writes a REG_DWORD value, creating the key when needed (a persistent key).
bool WriteRegDword(const tolmira::registry::Key& root, std::wstring_view subkey,
                   std::wstring_view value_name, DWORD value);
