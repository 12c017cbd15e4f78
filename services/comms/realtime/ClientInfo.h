#pragma once
// The collection of a terminal's information through its agent into its
// CLIENTS row: the GetClientInfo real-time action, and the routine that the
// discovery passes also call for the terminals they find (the client-
// information routine "GetClientInfoByItem" of the discovery is
// CollectClientInfo).

#include "services/dbif/VoskRecords.h"
#include "services/ipclient/discovery/target_list.h"

// Results of CollectClientInfo.
inline constexpr int kClientInfoCollected = 0;
inline constexpr int kClientInfoNoAddress = 2;   // neither the target nor a discovery gave an address
inline constexpr int kClientInfoNoConnect = 3;   // no connection, also after rediscovery and wake-up

// The standard sizes stored for a terminal: the flash of drive C from its
// geometry (512-byte sectors, megabytes of 1,024,000 bytes) and the memory
// from its byte count, each the nearest entry of its table.
int FlashSizeFromGeometry(int cylinders, int heads, int sectors);
int MemorySizeFromBytes(unsigned long bytes);

// The GetClientInfo action for the client of `mac`: an MGT client through
// the management library (when it is in use), any other through
// CollectClientInfo from its stored row. 0, or -1 when the management
// library failed.
int HandleGetClientInfo(long db, const wchar_t* mac);

// Connects to the terminal's agent (by the target's address, else found by
// its MAC), reads what the terminal runs, its hardware and its network
// settings, and writes its CLIENTS row (groups untouched). With
// `fromStored`, fields that are not collected keep their stored values.
int CollectClientInfo(long db, const st_items& target, bool fromStored);

// Keeps in the client's CLIENTS row the address that a script run reached
// the terminal at (the IPADDR that the run leaves in its client record,
// `reached`), as a discovery pass writes it, when the row names another:
// the console then shows where the terminal is, and the next operation on
// it goes there without searching for it. A row deleted meanwhile stays
// deleted. False when the row could not be written.
bool KeepReachedAddress(long db, const tag_CLIENTINFO& reached);
