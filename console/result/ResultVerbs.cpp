// The console verbs the result pane offers for a selection: Properties is
// the default, Copy, Cut and Paste follow what can be moved where, and
// Delete, Rename and Refresh follow the selected type.
#include <array>

#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"

namespace {

constexpr auto kDeletable = std::to_array<std::int32_t>({1, 6, 13, 14, 17, 22, 34, 37, 38, 43, 44, 51, 52, 68, 71, 72});
constexpr auto kRenamable = std::to_array<std::int32_t>({3, 4, 5});
constexpr auto kRefreshable = std::to_array<std::int32_t>({2,  3,  4,  5,  6,  8,  9,  10, 12, 13, 16, 17, 21, 22,
                                                           24, 30, 33, 34, 36, 37, 40, 42, 43, 48, 49, 50, 51, 53,
                                                           54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 67, 68, 69, 70,
                                                           71, 73});
// Clients and packages can be moved (cut) and copied; one client is copied
// without showing the verb.
constexpr auto kMovable = std::to_array<std::int32_t>({6, 7, 10});

void Show(IConsoleVerb& verbs, MMC_CONSOLE_VERB verb, bool enabled, bool hidden) {
  verbs.SetVerbState(verb, ENABLED, enabled ? TRUE : FALSE);
  verbs.SetVerbState(verb, HIDDEN, hidden ? TRUE : FALSE);
}

void SetRefreshVerb(IConsoleVerb& verbs, std::int32_t type) {
  const bool refreshable = IsOneOf(type, kRefreshable);
  Show(verbs, MMC_VERB_REFRESH, refreshable, !refreshable);
}

}  // namespace

void CComponent::SetSelectionVerbs(std::int32_t type, bool scopeItem) {
  if (m_pConsoleVerb == nullptr) return;
  IConsoleVerb& verbs = *m_pConsoleVerb;
  verbs.SetDefaultVerb(MMC_VERB_PROPERTIES);
  if (scopeItem) {
    Show(verbs, MMC_VERB_COPY, false, true);
    Show(verbs, MMC_VERB_PASTE, true, false);
  } else {
    Show(verbs, MMC_VERB_PASTE, false, true);
    if (IsOneOf(type, kMovable)) {
      Show(verbs, MMC_VERB_COPY, true, type == NODETYPE_CLIENT);
      Show(verbs, MMC_VERB_CUT, true, false);
    }
  }
  if (IsOneOf(type, kDeletable)) Show(verbs, MMC_VERB_DELETE, true, false);
  if (IsOneOf(type, kRenamable)) Show(verbs, MMC_VERB_RENAME, true, false);
  SetRefreshVerb(verbs, type);
}

void CComponent::SetDeselectionVerbs() {
  const CNode* current = m_pComponentData != nullptr ? m_pComponentData->GetCurrentNode() : nullptr;
  if (m_pConsoleVerb != nullptr && current != nullptr) SetRefreshVerb(*m_pConsoleVerb, current->m_nChildItemType);
}
