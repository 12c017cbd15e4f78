/*
 * Builds the level list entries and checks a set of three level labels for the view dialogs.
 */
#include "console/dialogs/views/ViewLevels.h"

namespace quillane {

namespace {

constexpr const wchar_t* kSameGroupsText =
    L"One or more of the groups you have chosen match.  Please select unique group combinations.";
constexpr const wchar_t* kUnusedParentText =
    L"One or more of the levels has a parent level which is not used.  Please make sure any unused levels do not "
    L"have sub-levels which are in use.";

}  // namespace

QStringList LevelListEntries(QStringList groupTypeNames) {
  groupTypeNames.append(QString::fromWCharArray(kDoNotUse));
  // Sorting after the append places "< Do not use >" among the group types by case-insensitive
  // order.
  groupTypeNames.sort(Qt::CaseInsensitive);
  return groupTypeNames;
}

const wchar_t* LevelsRefusal(const std::array<std::wstring, 3>& labels) {
  // Each used level is compared only with the levels after it, and empty labels never clash; e.g.
  // {"", "Site", "Site"} yields the same-groups text before the unused parent of the second level
  // is seen.
  for (std::size_t level = 0; level < labels.size(); ++level) {
    if (labels[level].empty()) continue;
    for (std::size_t other = level + 1; other < labels.size(); ++other) {
      if (labels[other] == labels[level]) return kSameGroupsText;
    }
    if (level > 0 && labels[level - 1].empty()) return kUnusedParentText;
  }
  return nullptr;
}

}  // namespace quillane
