/*
 * Maps the table's state to a mode: unknown and local clients are answered here, while image
 * clients and a missing table go to the database.
 */
#include "services/pxeproxy/client_boot_mode.h"

std::optional<int> DecideClientBootOnTable(const BootClients* current, const MacKey& key) {
  if (!current) return std::nullopt;
  switch (current->Find(key)) {
    case BootClients::State::unknown:
      return kClientUnknown;
    case BootClients::State::local:
      return kBootLocal;
    case BootClients::State::image:
      break;
  }
  return std::nullopt;
}
