#include "testing/termsim/agent/snmpd_agent.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tolmira::termsim {

namespace {

constexpr const char* kSnmpd = "/usr/sbin/snmpd";
constexpr std::chrono::seconds kStopLimit{5};
constexpr std::chrono::milliseconds kStopStep{10};

void write_configuration(const AgentSetup& setup, const std::filesystem::path& file) {
  std::ofstream out(file);
  out << "agentaddress udp:" << setup.address << ":" << setup.port << "\n";
  // One community for both (the second family's) may write: snmpd takes the
  // first line that names it.
  if (setup.readCommunity != setup.writeCommunity) out << "rocommunity " << setup.readCommunity << " default\n";
  out << "rwcommunity " << setup.writeCommunity << " default\n"
      << "pass_persist .1.3.6.1 " << setup.backEnd << "\n";
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

SnmpdAgent::SnmpdAgent(const AgentSetup& setup) {
  const std::filesystem::path configuration = setup.folder / "snmpd.conf";
  write_configuration(setup, configuration);
  const std::vector<std::string> arguments = {
      kSnmpd, "-f", "-C", "-c", configuration.string(), "-I", "pass_persist,vacm_conf",
      "-Lf", (setup.folder / "snmpd.log").string()};
  const std::string state = setup.folder.string();
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start snmpd");
  if (pid_ == 0) {
    // Ends with the simulator, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    // The simulator takes its stop signals through a descriptor: snmpd gets
    // them as usual.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    setenv("SNMP_PERSISTENT_DIR", state.c_str(), 1);
    setenv("MIBS", "", 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(kSnmpd, argv.data());
    _exit(127);
  }
}

bool SnmpdAgent::ended() {
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
  return pid_ <= 0;
}

SnmpdAgent::~SnmpdAgent() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // snmpd ends within moments; one that does not is killed.
  const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      return;
    }
    std::this_thread::sleep_for(kStopStep);
  }
}

}  // namespace tolmira::termsim
