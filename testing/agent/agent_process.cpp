#include "testing/agent/agent_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr std::chrono::seconds kStartWait{30};

}  // namespace

std::filesystem::path AgentBinary() { return TOLMIRA_AGENT_BINARY; }

AgentProcess::AgentProcess(const std::vector<std::string>& options, AgentServers servers,
                           const std::vector<std::string>& launcher) {
  std::vector<std::string> arguments = launcher;
  arguments.push_back(AgentBinary().string());
  if (std::find(options.begin(), options.end(), "--port") == options.end()) {
    arguments.insert(arguments.end(), {"--port", "0"});
  }
  arguments.insert(arguments.end(), options.begin(), options.end());
  if (servers == AgentServers::thisMachineUnlessNamed &&
      std::find(options.begin(), options.end(), "--allow-server") == options.end()) {
    arguments.insert(arguments.end(), {"--allow-server", "127.0.0.1"});
  }
  m_process = std::make_unique<tolmira::testing::ChildProcess>(arguments);
  // The first line says where the agent listens.
  const auto line = m_process->read_line(kStartWait);
  unsigned port = 0;
  if (!line || std::sscanf(line->c_str(), "tolmira-agent listening on port %u", &port) != 1) {
    ADD_FAILURE() << "the agent did not start: " << line.value_or("");
  }
  m_port = static_cast<std::uint16_t>(port);
}

int AgentProcess::Stop(std::chrono::milliseconds timeout) { return m_process->terminate(timeout); }
