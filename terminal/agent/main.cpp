// tolmira-agent: answers the server's requests on behalf of a terminal whose
// disk is a folder of this machine.

#include <errno.h>
#include <signal.h>
#include <stdlib.h>

#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "terminal/agent/agent_discovery.h"
#include "terminal/agent/agent_server.h"
#include "protocol/agent/agent_codes.h"
#include "terminal/agent/terminal/terminal_files.h"
#include "terminal/agent/terminal/terminal_registry.h"

namespace {

// The way out when the port is taken: on the services' machine the
// services hold the agents' port on every address.
constexpr const char* kPortTakenAdvice =
    "; another program holds it (on the services' machine the services hold TCP port 44955 on every address): run "
    "the agent in a network namespace of its own (scripts/agent-netns.sh), on another machine, or with --address "
    "on an address where the port is free";

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = ParseAgentOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "tolmira-agent: " << *error << "\n"
              << "usage: tolmira-agent --port N --mac 12HEXDIGITS --vendor N --os KIND --version 3|2 --root DIR"
                 " [--allow-server ADDRESS|any]... [--user NAME] [--name TERMINAL] [--address ADDRESS]\n";
    return 2;
  }
  const AgentOptions& options = std::get<AgentOptions>(parsed);

  // SIGTERM and SIGINT are taken by a thread of their own, which stops the
  // server; every other thread inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A program that stops reading its input must not end the agent.
  signal(SIGPIPE, SIG_IGN);

  // The terminal's registry and the rest of the platform's state live under
  // its own root, never under the platform root of the machine it runs on
  // (which may be a server's); the programs it starts inherit that root.
  if (::setenv("TOLMIRA_ROOT", options.root.c_str(), 1) != 0) {
    std::cerr << "tolmira-agent: cannot use " << options.root << " as the platform root\n";
    return 1;
  }
  if (WriteTerminalIdentity(options.vendorId, options.name) != ERROR_SUCCESS) {
    std::cerr << "tolmira-agent: the vendor id and name could not be written to the registry\n";
  }
  // The terminal's name is its COMPUTERNAME, also for the programs it starts.
  if (IsWindowsOsKind(options.osKind)) ::setenv("COMPUTERNAME", options.name.c_str(), 1);
  if (!InstallSystemReportProgram(options)) {
    std::cerr << "tolmira-agent: the system report program could not be written under " << options.root << "\n";
  }
  if (!PrepareTerminalFiles(options)) {
    std::cerr << "tolmira-agent: the terminal's identity files could not be written under " << options.root << "\n";
    return 1;
  }

  if (options.anyServer) {
    std::cerr << "tolmira-agent: --allow-server any: every server that connects is served, as root\n";
  }

  AgentServer server(options);
  if (!server.Listening()) {
    std::cerr << "tolmira-agent: cannot listen on port " << options.port << ": " << std::strerror(server.ListenError())
              << (server.ListenError() == EADDRINUSE ? kPortTakenAdvice : "") << "\n";
    return 1;
  }
  AgentDiscovery discovery(options);
  if (!discovery.Listening()) {
    std::cerr << "tolmira-agent: cannot listen for discovery on UDP port " << kAgentDiscoveryPort << ": "
              << std::strerror(discovery.ListenError()) << "; the servers reach this terminal only at its address\n";
  }
  std::thread signalWaiter([&server, &discovery, &stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    discovery.Stop();
    server.Stop();
  });
  std::thread discoveryAnswerer([&discovery] {
    if (discovery.Listening()) discovery.Run();
  });
  std::cout << "tolmira-agent listening on port " << server.Port() << std::endl;
  server.Run();
  signalWaiter.join();
  discoveryAnswerer.join();
  return 0;
}
