/*
 * Checks that the first argument of a discovery command chooses between finding only new clients
 * and finding all clients, and that the audit text and the yes-or-no answer always agree.
 */
#include "common/discovery_command.h"

#include <gtest/gtest.h>

namespace {

TEST(DiscoveryCommand, ArgOneSaysWhetherOnlyNewClientsAreLookedFor) {
  const struct {
    const wchar_t* arg1;
    const wchar_t* audit;
  } cases[] = {
      {L"1", L"Find New Clients"}, {L"10", L"Find New Clients"}, {L"new", L"Find New Clients"},
      {L"NEW", L"Find New Clients"}, {L"0", L"Find All Clients"}, {L"", L"Find All Clients"},
      {L"newer", L"Find All Clients"}, {L" 1", L"Find All Clients"},
  };
  // "1", "10" and "new" in any case mean new clients only; "0", an empty text, "newer" and " 1"
  // with a leading space all mean all clients.
  for (const auto& c : cases) {
    EXPECT_EQ(DiscoveryAuditText(c.arg1), c.audit) << c.arg1;
    EXPECT_EQ(DiscoversNewClientsOnly(c.arg1), std::wstring_view(c.audit) == L"Find New Clients");
  }
}

}  // namespace
