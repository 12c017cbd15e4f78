#pragma once
// The boot mode of a client for one request. With `current`, a table of the
// clients' boot states that holds every change committed before the request
// arrived, a client the table holds no LOGIN or BOOT update for is decided
// on the table, as the database would decide it: no reply for an unknown
// client, local boot for a known one. Any other client, and every client
// without a current table, is decided on the database (MACHasPendingPXE on
// the caller's handle), which reads and writes its rows and status files.
#include <optional>
#include <string>
#include <string_view>

#include "services/pxeproxy/boot_clients.h"
#include "services/pxeproxy/lookup_connection.h"
#include "services/pxeproxy/mac_key.h"
#include "services/pxeproxy/proxy_database.h"

// The mode the table decides (kClientUnknown or kBootLocal), or nothing when
// the database must decide.
std::optional<int> DecideClientBootOnTable(const BootClients* current, const MacKey& key);

