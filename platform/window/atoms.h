#pragma once
// Process-wide name tables: registered window messages and global atoms.
// Names compare without regard to case; ids lie in 0xC000..0xFFFF.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace tolmira::window {

using ATOM = WORD;

// The same name gives the same message id for the life of the process;
// 0 for an empty name or when the table is full.
UINT RegisterWindowMessage(std::wstring_view name);

// Reference-counted atoms of at most 255 characters. Adding a name that is
// present counts it again; 0 for an empty or too long name or a full table.
ATOM GlobalAddAtom(std::wstring_view name);
ATOM GlobalFindAtom(std::wstring_view name);
// Drops one reference; the atom goes with its last one. Returns 0, or
// `atom` itself when it is unknown.
ATOM GlobalDeleteAtom(ATOM atom);
// The name as first added; nothing for an unknown atom.
std::optional<std::wstring> GlobalGetAtomName(ATOM atom);

}  // namespace tolmira::window
