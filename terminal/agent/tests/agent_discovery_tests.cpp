// The agent's answers to discovery requests, and its name.

#include "terminal/agent/agent_discovery.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds options from a fixed command line plus `more`. If parsing yields anything but
// AgentOptions, the EXPECT fails and std::get throws. The root is the temp directory, so it
// exists.
AgentOptions Options(const char* version, std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {"--port", "0", "--mac", "0010A412ABCD", "--vendor", "17", "--os", "XP",
                                        "--version", version, "--root", std::filesystem::temp_directory_path().string(),
                                        "--allow-server", "10.9.0.2"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  const auto parsed = ParseAgentOptions(arguments);
  EXPECT_TRUE(std::holds_alternative<AgentOptions>(parsed));
  return std::get<AgentOptions>(parsed);
}

DISCOVERY_REQUEST Request(std::int32_t command, const std::string& text = {}) {
  // Every request carries the same fixed second field, and only the command and text vary between
  // tests.
  return DISCOVERY_REQUEST{command, 0x0A090002, text};
}

TEST(AgentDiscovery, AGeneralRequestOfItsOwnVersionIsAnsweredWithNameAndMac) {
  const AgentOptions v3 = Options("3", {"--name", "TERM8"});
  // A version-3 reply carries the vendor id given on the command line.
  EXPECT_EQ(AnswerDiscoveryRequest(v3, Request(kDiscoverAllV3)),
            (DISCOVERY_REPLY{DISCOVERY_REPLY::Kind::target, kDiscoverReplyV3, "0010A412ABCD", "TERM8", 17}));
  EXPECT_FALSE(AnswerDiscoveryRequest(v3, Request(kDiscoverAllV2)).has_value()) << "the server sends both forms";

  const AgentOptions v2 = Options("2", {"--name", "TERM2"});
  EXPECT_EQ(AnswerDiscoveryRequest(v2, Request(kDiscoverAllV2)),
            (DISCOVERY_REPLY{DISCOVERY_REPLY::Kind::target, kDiscoverReplyV2, "0010A412ABCD", "TERM2", -1}));
  EXPECT_FALSE(AnswerDiscoveryRequest(v2, Request(kDiscoverAllV3)).has_value());
}

TEST(AgentDiscovery, ASearchIsAnsweredWithItsOwnCodeWhenItNamesThisTerminal) {
  const AgentOptions v3 = Options("3", {"--name", "Term8"});
  for (const auto& [command, text] : std::vector<std::pair<std::int32_t, std::string>>{
           {kDiscoverByMacV3, "0010a412abcd"}, {kDiscoverByNameV3, "TERM8"}}) {
    const auto reply = AnswerDiscoveryRequest(v3, Request(command, text));
    ASSERT_TRUE(reply.has_value()) << command;
    EXPECT_EQ(reply->command, command);
    // What the server reads back from the datagram.
    EXPECT_EQ(DecodeDiscoveryReply(EncodeDiscoveryReply(*reply))->kind, DISCOVERY_REPLY::Kind::found);
  }
  EXPECT_FALSE(AnswerDiscoveryRequest(v3, Request(kDiscoverByMacV3, "0010A4000001")).has_value());
  EXPECT_FALSE(AnswerDiscoveryRequest(v3, Request(kDiscoverByNameV3, "TERM9")).has_value());
  // A version-3 agent ignores a version-2 search, even when it names this terminal.
  EXPECT_FALSE(AnswerDiscoveryRequest(v3, Request(kDiscoverByMacV2, "0010A412ABCD")).has_value());

  const AgentOptions v2 = Options("2", {"--name", "TERM2"});
  // A version-2 name search also matches regardless of case.
  EXPECT_EQ(AnswerDiscoveryRequest(v2, Request(kDiscoverByNameV2, "term2"))->command, kDiscoverByNameV2);
  EXPECT_EQ(AnswerDiscoveryRequest(v2, Request(kDiscoverByMacV2, "0010A412ABCD"))->command, kDiscoverByMacV2);
  EXPECT_FALSE(AnswerDiscoveryRequest(v2, Request(kDiscoverReplyV2)).has_value()) << "a reply is no request";
}

TEST(AgentDiscovery, TheNameIsTheHostNameUnlessGiven) {
  char host[256] = {};
  // Passing one byte less than the buffer keeps a terminating zero even when the host name is cut
  // short.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(Options("3").name, host);
  EXPECT_EQ(Options("3", {"--name", "TERM8"}).name, "TERM8");
  auto arguments = std::vector<std::string>{"--port", "0", "--mac", "0010A412ABCD", "--vendor", "17", "--os", "XP",
                                            "--version", "3", "--root", "/", "--allow-server", "any", "--name", ""};
  // An empty --name is refused: the parse yields an error text instead of options.
  EXPECT_TRUE(std::holds_alternative<std::string>(ParseAgentOptions(arguments)));
}

}  // namespace
