/*
 * Sets up a terminal for each test. It creates the disk and server folders under the test's root
 * and launches an agent with a fixed MAC, vendor 17, the given OS, protocol version and optional
 * user. It then points the client at the agent's port and connects a PV_IP_Obj over loopback with
 * the same MAC. WriteFile and ReadFile move whole files as raw bytes.
 */
#include "services/ipclient/tests/terminal_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/net/address.h"
#include "services/ipclient/brantock_globals.h"

namespace fs = std::filesystem;

void TerminalTest::Start(const char* version, const char* os, const std::string& user) {
  fs::create_directories(Disk());
  fs::create_directories(ServerFolder());
  std::vector<std::string> options = {"--mac",     "0010A412ABCD", "--vendor", "17",           "--os",
                                      os,          "--version",    version,    "--root",       Disk().string()};
  // With an empty user, no --user option is passed.
  if (!user.empty()) options.insert(options.end(), {"--user", user});
  m_agent = std::make_unique<AgentProcess>(options);
  SetAgentPort(m_agent->Port());
  m_object = std::make_unique<PV_IP_Obj>();
  ASSERT_EQ(m_object->PivoConnect(tolmira::net::kLoopback, L"0010A412ABCD", nullptr), 0);
}

void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
