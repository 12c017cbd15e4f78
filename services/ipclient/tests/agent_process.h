#pragma once
// A tolmira-agent process for one test: started on a free port, stopped
// with SIGTERM when the test ends.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class AgentProcess {
 public:
  // Starts the agent with the given options (the port is chosen by the
  // agent) and waits for its "listening" line.
  explicit AgentProcess(const std::vector<std::string>& options);
  // SIGTERM, then waits for the exit.
  ~AgentProcess();
  AgentProcess(const AgentProcess&) = delete;
  AgentProcess& operator=(const AgentProcess&) = delete;

  std::uint16_t Port() const { return m_port; }
  // Sends SIGTERM and returns the exit status as waitpid gives it.
  int Stop();

 private:
  pid_t m_pid = -1;
  std::uint16_t m_port = 0;
  int m_status = -1;
};

// The agent binary of this build.
std::filesystem::path AgentBinary();
