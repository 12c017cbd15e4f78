/*
 * Checks who may reach the service: the uid and gid rule of peer_allowed with a supplied group
 * test, the user-database group test, and reading the credentials of a Unix socket peer.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/rpc/peer_access.h"

namespace tolmira::rpc {
namespace {

TEST(PeerAccess, RootTheServiceUserAndItsGroupAreAllowed) {
  const AccessPolicy policy{1000, 2000};
  // Only uid 1003 counts as a member of group 2000; peer_allowed consults this for the
  // supplementary-group case.
  const auto member_of_2000 = [](uid_t uid, gid_t gid) { return uid == 1003 && gid == 2000; };
  struct Case {
    PeerCredentials peer;
    bool allowed;
  };
  const Case cases[] = {
      {{1, 0, 0}, true},         // root
      {{1, 1000, 5000}, true},   // the service's user
      {{1, 1002, 2000}, true},   // primary group
      {{1, 1003, 5000}, true},   // supplementary group
      {{1, 1004, 5000}, false},  // anyone else
      {{1, 65534, 65534}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(peer_allowed(c.peer, policy, member_of_2000), c.allowed) << c.peer.uid << ":" << c.peer.gid;
  }
  // Without a membership test the supplementary-group member is refused.
  EXPECT_FALSE(peer_allowed({1, 1003, 5000}, policy, nullptr));
}

TEST(PeerAccess, TheUserDatabaseKnowsRootsGroup) {
  EXPECT_TRUE(member_by_user_database(0, 0));
  EXPECT_FALSE(member_by_user_database(0, 54321));
  EXPECT_FALSE(member_by_user_database(54321, 0));
}

TEST(PeerAccess, ALocalSocketReportsItsPeer) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Both ends belong to this process, so the peer is this pid, effective uid and effective gid.
  const auto peer = peer_credentials(pair[0]);
  ASSERT_TRUE(peer.has_value());
  EXPECT_EQ(peer->pid, getpid());
  EXPECT_EQ(peer->uid, geteuid());
  EXPECT_EQ(peer->gid, getegid());
  close(pair[0]);
  close(pair[1]);
  EXPECT_EQ(peer_credentials(-1), std::nullopt);
}

}  // namespace
}  // namespace tolmira::rpc
