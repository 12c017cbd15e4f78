#pragma once
// Who may call a server: the caller's credentials as the kernel reports them
// for a local socket (SO_PEERCRED), and the decision made on them.
//
// A caller is allowed when it is
//   - root (uid 0),
//   - the service's own user, or
//   - a member of the service's group (as primary or supplementary group).
// Nobody else is served, whatever the socket file's mode lets connect.
#include <sys/types.h>

#include <functional>
#include <optional>

namespace tolmira::rpc {

struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

struct AccessPolicy {
  uid_t service_uid = 0;
  gid_t service_gid = 0;

  // The running process's effective user and group.
  static AccessPolicy of_this_process();
};

// Whether the user `uid` belongs to the group `gid` through its
// supplementary groups.
using GroupMembership = std::function<bool(uid_t uid, gid_t gid)>;

// The supplementary groups from the user database (getpwuid_r and
// getgrouplist); false for a user that is not in it.
bool member_by_user_database(uid_t uid, gid_t gid);

bool peer_allowed(const PeerCredentials& peer, const AccessPolicy& policy,
                  const GroupMembership& membership = member_by_user_database);

// The credentials of the process at the other end of the connected local
// socket `fd`; nothing when the system does not give them.
std::optional<PeerCredentials> peer_credentials(int fd);

}  // namespace tolmira::rpc
