/*
 * Decides from a local socket peer's kernel-reported ids whether it may call. Root, the service's
 * user and a peer whose primary group is the service's group pass directly; anyone else depends on
 * a membership lookup, which by default asks the user database.
 */
#include "platform/rpc/peer_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tolmira::rpc {

AccessPolicy AccessPolicy::of_this_process() { return {::geteuid(), ::getegid()}; }

bool member_by_user_database(uid_t uid, gid_t gid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // The buffer has a fixed size, and any lookup failure, including a user who is not in the
  // database, counts as not a member.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
  std::vector<gid_t> groups(64);
  for (;;) {
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      return std::find(groups.begin(), groups.end(), gid) != groups.end();
    }
    // When the array is too small, getgrouplist reports the needed size in count; a count that
    // does not grow ends the loop instead of retrying forever.
    if (static_cast<std::size_t>(count) <= groups.size()) return false;
    groups.resize(static_cast<std::size_t>(count));
  }
}

bool peer_allowed(const PeerCredentials& peer, const AccessPolicy& policy, const GroupMembership& membership) {
  if (peer.uid == 0 || peer.uid == policy.service_uid) return true;
  if (peer.gid == policy.service_gid) return true;
  // An empty membership function denies.
  return membership && membership(peer.uid, policy.service_gid);
}

std::optional<PeerCredentials> peer_credentials(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // A length other than the full structure is treated as no credentials.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
    return std::nullopt;
  }
  return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

}  // namespace tolmira::rpc
