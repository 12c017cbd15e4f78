#pragma once
// A tolmira-agent process for one test: started on a free port, stopped
// with SIGTERM when the test ends.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/process/child_process.h"

// Which servers the agent serves: those of this machine (--allow-server
// 127.0.0.1) unless the options name others, or only what the options and
// the terminal's configuration file say.
enum class AgentServers { thisMachineUnlessNamed, asConfigured };

class AgentProcess {
 public:
  // Starts the agent with the given options (the port is chosen by the
  // agent unless they name one) and waits for its "listening" line.
  explicit AgentProcess(const std::vector<std::string>& options,
                        AgentServers servers = AgentServers::thisMachineUnlessNamed);
  AgentProcess(const AgentProcess&) = delete;
  AgentProcess& operator=(const AgentProcess&) = delete;

  std::uint16_t Port() const { return m_port; }
  // Sends SIGTERM and returns the exit status as waitpid gives it.
  int Stop();

 private:
  std::unique_ptr<tolmira::testing::ChildProcess> m_process;
  std::uint16_t m_port = 0;
};

// The agent binary of this build.
std::filesystem::path AgentBinary();
