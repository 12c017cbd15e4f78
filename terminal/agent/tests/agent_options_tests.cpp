/*
 * Tests ParseAgentOptions, which turns a list of argument words into either AgentOptions or an
 * error text, held in one variant. Valid gives a complete command line that each test extends,
 * changes or trims. The tests check every parsed field, that each bad, missing, unknown, repeated
 * or dangling option gives a message naming it, and how the allowed servers come from the command
 * line, the word any, or kAgentConfigFile under the root.
 */
#include "terminal/agent/agent_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "protocol/agent/agent_codes.h"
#include "testing/temp_root.h"

namespace {

std::vector<std::string> Valid() {
  // The words come in option-value pairs; the mistake loop below depends on this, since it steps
  // through them two at a time.
  return {"--port", "44955", "--mac", "0010a412ABCD", "--vendor", "-3", "--os", "lx", "--version", "2",
          "--root", std::filesystem::temp_directory_path().string()};
}

TEST(AgentOptions, ValidCommandLine) {
  auto arguments = Valid();
  arguments.insert(arguments.end(),
                   {"--allow-server", "10.0.0.1", "--allow-server", "10.0.0.2", "--address", "127.0.0.3"});
  const auto parsed = ParseAgentOptions(arguments);
  ASSERT_TRUE(std::holds_alternative<AgentOptions>(parsed)) << std::get<std::string>(parsed);
  const AgentOptions& options = std::get<AgentOptions>(parsed);
  EXPECT_EQ(options.port, 44955);
  EXPECT_EQ(AgentMacText(options.mac), "0010A412ABCD");
  EXPECT_EQ(options.vendorId, -3);
  EXPECT_EQ(options.osKind, AGENT_OS_LX);
  EXPECT_EQ(options.layout, AgentLayout::version2);
  // The expected root is the canonical path, so the parser must resolve the given folder and not
  // keep the text as written.
  EXPECT_EQ(options.root, std::filesystem::canonical(std::filesystem::temp_directory_path()));
  EXPECT_EQ(options.allowedServers, (std::vector<std::uint32_t>{0x0A000001, 0x0A000002}));
  EXPECT_EQ(options.address, 0x7F000003u);
  auto anyAddress = Valid();
  anyAddress.insert(anyAddress.end(), {"--allow-server", "10.0.0.1"});
  // Without --address the parsed address is 0.
  EXPECT_EQ(std::get<AgentOptions>(ParseAgentOptions(anyAddress)).address, 0u) << "every address by default";
}

TEST(AgentOptions, EveryMistakeIsNamed) {
  struct Case {
    const char* option;
    const char* value;  // null: drop the option
    const char* message;
  };
  const Case cases[] = {
      {"--port", "70000", "--port"},       {"--port", "x", "--port"},
      {"--mac", "0010A412AB", "--mac"},    {"--mac", "0010A412ABZZ", "--mac"},
      {"--vendor", "seven", "--vendor"},   {"--os", "WIN", "--os"},
      {"--version", "4", "--version"},     {"--root", "/no/such/folder", "--root"},
      {"--mac", nullptr, "missing --mac"}, {"--bogus", "1", "unknown option --bogus"},
      {"--allow-server", "host", "--allow-server"}, {"--address", "127.0.0", "--address"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments;
    const auto valid = Valid();
    bool replaced = false;
    // Each pair whose option matches the case is either given the bad value or, for a null value,
    // dropped.
    for (std::size_t i = 0; i < valid.size(); i += 2) {
      if (valid[i] != c.option) {
        arguments.insert(arguments.end(), {valid[i], valid[i + 1]});
      } else if (c.value != nullptr) {
        arguments.insert(arguments.end(), {valid[i], c.value});
        replaced = true;
      } else {
        replaced = true;
      }
    }
    // Options absent from Valid, such as --bogus, --allow-server and --address, never match above,
    // so they are appended as a new pair.
    if (!replaced) arguments.insert(arguments.end(), {c.option, c.value});
    const auto parsed = ParseAgentOptions(arguments);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.option;
    // The error only has to contain the expected text, not equal it.
    EXPECT_NE(std::get<std::string>(parsed).find(c.message), std::string::npos) << std::get<std::string>(parsed);
  }
  auto twice = Valid();
  twice.insert(twice.end(), {"--os", "NT"});
  // Here the whole message must match exactly.
  EXPECT_EQ(std::get<std::string>(ParseAgentOptions(twice)), "--os given twice");
  auto dangling = Valid();
  dangling.push_back("--port");
  EXPECT_EQ(std::get<std::string>(ParseAgentOptions(dangling)), "missing value after --port");
}

TEST(AgentOptions, TheServersToServeAreAnExplicitChoice) {
  tolmira::testing::TempRoot temp;
  // The command line names no servers, so whatever is allowed has to come from the configuration
  // file in the fresh root.
  const auto withRoot = [&](std::initializer_list<std::string> more) {
    std::vector<std::string> arguments = {"--port", "0",  "--mac",     "0010A412ABCD", "--vendor",
                                          "1",      "--os", "XP",      "--version",    "3",
                                          "--root", temp.path().string()};
    arguments.insert(arguments.end(), more);
    return ParseAgentOptions(arguments);
  };
  // With no servers on the command line and no file, parsing fails.
  const auto none = withRoot({});
  ASSERT_TRUE(std::holds_alternative<std::string>(none));
  EXPECT_NE(std::get<std::string>(none).find("no server is allowed"), std::string::npos);

  const auto open = withRoot({"--allow-server", "any"});
  ASSERT_TRUE(std::holds_alternative<AgentOptions>(open));
  EXPECT_TRUE(ServerAllowed(std::get<AgentOptions>(open), 0x0A010203));

  // An INI section with CRLF endings; commas and blanks both separate the addresses, which keep
  // their order.
  std::ofstream(temp.path() / kAgentConfigFile) << "[Agent]\r\nAllowServer=10.0.0.1,10.0.0.2 10.0.0.3\r\n";
  const auto configured = withRoot({});
  ASSERT_TRUE(std::holds_alternative<AgentOptions>(configured)) << std::get<std::string>(configured);
  const AgentOptions& options = std::get<AgentOptions>(configured);
  EXPECT_EQ(options.allowedServers, (std::vector<std::uint32_t>{0x0A000001, 0x0A000002, 0x0A000003}));
  EXPECT_FALSE(options.anyServer);
  EXPECT_TRUE(ServerAllowed(options, 0x0A000002));
  EXPECT_FALSE(ServerAllowed(options, 0x7F000001));
  // The command line decides alone when it names servers.
  const auto given = withRoot({"--allow-server", "127.0.0.1"});
  ASSERT_TRUE(std::holds_alternative<AgentOptions>(given));
  EXPECT_EQ(std::get<AgentOptions>(given).allowedServers, (std::vector<std::uint32_t>{0x7F000001}));

  // A single entry that is not an address fails the whole parse, and the message quotes that
  // entry.
  std::ofstream(temp.path() / kAgentConfigFile) << "[Agent]\r\nAllowServer=10.0.0.1, server\r\n";
  const auto wrong = withRoot({});
  ASSERT_TRUE(std::holds_alternative<std::string>(wrong));
  EXPECT_NE(std::get<std::string>(wrong).find("\"server\""), std::string::npos);
}

}  // namespace
