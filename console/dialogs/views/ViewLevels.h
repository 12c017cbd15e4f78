#pragma once
// What the Client Manager View dialog and the view wizard share about a
// view's levels: the entry of an unused level, the entries of a level list
// in the order its sorted drop list shows them, and the rules a set of
// levels keeps.
#include <QStringList>
#include <array>
#include <string>

namespace quillane {

// The level lists' first entry: the level is not used.
inline constexpr const wchar_t* kDoNotUse = L"< Do not use >";

// "< Do not use >" and the group types' display names, sorted as a sorted
// drop list sorts them (without regard to case).
QStringList LevelListEntries(QStringList groupTypeNames);

// The refusal of the levels' labels (empty for an unused level), none when
// they make a view: no group type on two levels, no level below an unused
// one.
const wchar_t* LevelsRefusal(const std::array<std::wstring, 3>& labels);

}  // namespace quillane
