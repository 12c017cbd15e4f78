// termsim: simulated SNMP-managed terminals for the tests of the management
// code. See options.h for the command line and control.h for the commands
// read from standard input. It prints one "termsim listening ..." line once
// every socket is open, and ends on SIGTERM, SIGINT or the end of its input.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "testing/termsim/agent/pass_socket.h"
#include "testing/termsim/wire/control.h"
#include "testing/termsim/options.h"
#include "testing/termsim/simulator.h"

namespace {

void reply(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Serves control commands until a signal arrives or the input ends.
void serve(tolmira::termsim::Simulator& simulator, int signals, bool control) {
  std::string pending;
  pollfd fds[2] = {{signals, POLLIN, 0}, {control ? STDIN_FILENO : -1, POLLIN, 0}};
  while (poll(fds, 2, -1) >= 0 || errno == EINTR) {
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      reply(tolmira::termsim::run_control(simulator, line));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--pass-persist") {
    return tolmira::termsim::run_pass_back_end(argv[2], argv[3]);
  }
  // Signals are taken through a descriptor, so every thread must block them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signals = signalfd(-1, &stop_signals, SFD_CLOEXEC);

  const auto parsed = tolmira::termsim::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.commandLine) {
    std::fprintf(stderr, "termsim: %s\n", parsed.error.c_str());
    return 2;
  }
  try {
    tolmira::termsim::Simulator simulator(parsed.commandLine->options);
    simulator.start();
    reply("termsim listening snmp=" + std::to_string(simulator.snmp_port()) +
          " probe=" + std::to_string(simulator.probe_port()) + " wol=" + std::to_string(simulator.wol_port()) +
          " units=" + std::to_string(simulator.unit_count()));
    serve(simulator, signals, parsed.commandLine->control);
    simulator.stop();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "termsim: %s\n", error.what());
    return 1;
  }
  close(signals);
  return 0;
}
