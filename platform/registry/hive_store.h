#pragma once
// Where hives live and how they are shared: each hive is a persistent file
// $TOLMIRA_ROOT/registry/NAME.hive and a volatile file
// $TOLMIRA_ROOT/run/registry/NAME.hive, guarded by the lock file
// $TOLMIRA_ROOT/registry/NAME.lock (flock: shared to read, exclusive to
// write). A file is replaced whole: written to a temporary file beside it,
// synced, and renamed over it. A damaged file is never replaced. The lock
// file holds the hive's generation, which every write that changes the
// hive raises before it saves the files.
#include <functional>

#include "platform/base/win_types.h"
#include "platform/registry/hive_tree.h"
#include "platform/registry/registry.h"

namespace tolmira::registry::detail {

enum class Hive { machine, user };
enum class HiveAccess { read, write };

// Loads the hive under its lock and runs `action` on its tree. After a
// write action that returns ERROR_SUCCESS, the files whose text changed are
// saved before the lock is released. Returns the action's result, or the
// error that kept the hive from being loaded or saved (ERROR_BADDB for a
// damaged file).
LONG with_hive(Hive hive, HiveAccess access, const std::function<LONG(Node& root)>& action);

// The hive's generation (under the shared lock) and the identity, size and
// modification time of its two files; zeros for what does not exist.
ChangeStamp hive_stamp(Hive hive);

}  // namespace tolmira::registry::detail
