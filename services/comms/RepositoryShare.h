#pragma once
// The master repository share: the import of swrep.ini into the MASTER row
// and the connection of the service's process to the share.

#include <optional>
#include <string>
#include <string_view>

// The share of a repository path: \\server\share\folder\ gives
// \\server\share. Nothing for a path that does not begin with two
// backslashes followed by a server name, a backslash and a share name.
std::optional<std::wstring> ShareNameOfPath(std::wstring_view path);

// Imports swrep.ini of the base directory into the MASTER repository row and
// deletes the file; every failure leaves the file for the next start.
void ImportSWRep(long db);

// Connects the process to the MASTER repository share with the repository's
// account; sets the share-connected flag from the outcome.
bool ConnectRepositoryShare(long db);
