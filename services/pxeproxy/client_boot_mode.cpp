#include "services/pxeproxy/client_boot_mode.h"

int DecideClientBoot(const BootClients* current, ProxyDatabase& database, LookupConnection& lookups, const MacKey& key,
                     std::wstring_view mac, std::wstring& bootName) {
  if (current) {
    switch (current->Find(key)) {
      case BootClients::State::unknown:
        return kClientUnknown;
      case BootClients::State::local:
        return kBootLocal;
      case BootClients::State::image:
        break;
    }
  }
  return database.MACHasPendingPXE(lookups, mac, bootName);
}
