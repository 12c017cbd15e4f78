#pragma once
// A tolmira-agent process for one test: started on a free port (unless the
// options name one), stopped with SIGTERM when the test ends.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/agent/agent_packet.h"
#include "testing/process/child_process.h"

// Which servers the agent serves: those of this machine (--allow-server
// 127.0.0.1) unless the options name others, or only what the options and
// the terminal's configuration file say.
enum class AgentServers { thisMachineUnlessNamed, asConfigured };

class AgentProcess {
 public:
  // Starts the agent with the given options (the port is chosen by the
  // agent unless they hold --port) and waits for its "listening" line. The
  // launcher words go before the program (for instance `ip netns exec NAME`).
  explicit AgentProcess(const std::vector<std::string>& options,
                        AgentServers servers = AgentServers::thisMachineUnlessNamed,
                        const std::vector<std::string>& launcher = {});
  AgentProcess(const AgentProcess&) = delete;
  AgentProcess& operator=(const AgentProcess&) = delete;

  std::uint16_t Port() const { return m_port; }
  // The agent's process id; it keeps it across a restart (which executes
  // the program anew in place).
  pid_t Pid() const { return m_process->pid(); }
  // Waits for the next "listening" line, which the agent writes again when
  // it is back from a restart, and takes the port it names (a new one when
  // the system chose it). False when none came within the time.
  bool AwaitListening(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Sends SIGTERM and returns the exit status as waitpid gives it; an agent
  // still running after `timeout` is killed.
  int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::unique_ptr<tolmira::testing::ChildProcess> m_process;
  std::uint16_t m_port = 0;
};

// The agent binary of this build.
std::filesystem::path AgentBinary();

// One request of a version-3 server to the agent at `port` on loopback,
// after the handshake: the reply; none when the agent closed the connection
// first.
std::optional<AGENT_PACKET> AgentRequest(std::uint16_t port, const AGENT_PACKET& request);
