// tolmira-agent: answers the server's requests on behalf of a terminal whose
// disk is a folder of this machine.

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "terminal/agent/agent_discovery.h"
#include "terminal/agent/agent_server.h"
#include "protocol/agent/agent_codes.h"
#include "terminal/agent/terminal/terminal_files.h"
#include "terminal/agent/terminal/terminal_network_card.h"
#include "terminal/agent/terminal/terminal_registry.h"
#include "terminal/agent/terminal/terminal_run_once.h"

namespace {

// The way out when the port is taken: on the services' machine the
// services hold the agents' port on every address.
constexpr const char* kPortTakenAdvice =
    "; another program holds it (on the services' machine the services hold TCP port 44955 on every address): run "
    "the agent in a network namespace of its own (scripts/agent-netns.sh), on another machine, or with --address "
    "on an address where the port is free";

// A program that the terminal runs once at its start is given this long to
// end, so that its end is reported; one that runs longer goes on alone.
constexpr std::chrono::seconds kRunOnceWait{90};

void Report(const std::string& line) { std::cerr << "tolmira-agent: " << line << std::endl; }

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
  // The program's file, taken now: a restart executes it by this path, so
  // that the process keeps its name (executed as /proc/self/exe it would be
  // named "exe", and ps -C and pgrep -x would not find it).
  std::error_code noProgramPath;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", noProgramPath);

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
  // What a terminal keeps across a restart: where its agent is, the card
  // that carries its MAC, and its disk as drive C: for what it runs.
  if (!InstallAgentProgramRecord(options)) {
    std::cerr << "tolmira-agent: the agent's service record could not be written under " << options.root << "\n";
  }
  if (WriteFirstNetworkCard(options.mac) != ERROR_SUCCESS) {
    std::cerr << "tolmira-agent: the terminal's network card could not be written to the registry\n";
  }
  if (!LinkDriveCToDisk(options)) {
    std::cerr << "tolmira-agent: " << (options.root / "drives" / "c").string()
              << " could not be made a link to the disk; the programs the terminal runs do not see its drive C:\n";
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
  // Back from a restart (or started anew), the terminal runs what its
  // run-once values name at this point, while it serves. A stop does not
  // wait for them: what they started goes on, as a program of the terminal
  // does when its agent stops.
  std::vector<RunOnceCommand> runOnce = TakeRunOnceCommands();
  std::cout << "tolmira-agent listening on port " << server.Port() << std::endl;
  std::thread([commands = std::move(runOnce), disk = TerminalDisk(options.root)] {
    RunOnceCommands(disk, commands, kRunOnceWait, Report);
  }).detach();
  server.Run();
  if (server.RestartRequested()) {
    // The terminal restarts: the program starts again as it was started,
    // in place of this one (a program started meanwhile goes on).
    discovery.Stop();
    discoveryAnswerer.join();
    Report("the terminal restarts");
    // A file replaced meanwhile starts in its new version; when the path
    // names no program any more, what runs now starts again.
    if (!program.empty()) ::execv(program.c_str(), argv);
    ::execv("/proc/self/exe", argv);
    Report(std::string("the terminal could not restart: ") + std::strerror(errno));
    std::_Exit(1);
  }
  signalWaiter.join();
  discoveryAnswerer.join();
  return 0;
}
