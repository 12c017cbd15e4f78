/*
 * Prepares a platform root through the shell set-up function, then runs the service host as a
 * child process in a namespace and gathers its merged output line by line. The constructor waits
 * for the proxy's and the TFTP server's ready lines. WaitForLine both searches lines already
 * gathered and reads more until its deadline, so a later call can find a line that an earlier wait
 * read past.
 */
#include "services/pxeproxy/tests/firmware/boot_services.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/process/command_run.h"

namespace pxe_firmware {

void PrepareRootAsRunShDoes(const std::filesystem::path& root) {
  // "bash" fills $0, so the set-up script is $1, the root $2 and the build folder $3; -e with
  // pipefail turns any failing step into a non-zero status.
  const tolmira::testing::CommandOutcome outcome = tolmira::testing::run_command(
      "/bin/bash", {"-c", "set -euo pipefail; source \"$1\"; tolmira_root_setup \"$2\" \"$3\" true false", "bash",
                    TOLMIRA_ROOT_SETUP, root.string(), TOLMIRA_BUILD_FOLDER});
  if (outcome.status != 0) throw std::runtime_error("the root's set-up failed: " + outcome.output);
}

std::filesystem::path TftpRootOf(const std::filesystem::path& root) {
  return root / "shares" / "MASTER" / "tftp root";
}

BootServices::BootServices(const tolmira::net::testing::NetworkNamespace& ns) {
  std::vector<std::string> command = ns.exec_prefix();
  command.emplace_back(TOLMIRA_SERVICES);
  host_ = std::make_unique<tolmira::testing::ChildProcess>(
      command, std::vector<std::string>{"QT_QPA_PLATFORM=offscreen"},
      tolmira::testing::ChildStreams{.error_to_output = true});
  host_->close_input();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Both waits share one deadline, so the two lines together get 30 seconds, not 30 each.
  if (!WaitForLine({"Listening UDP ports bound."}, deadline) || !WaitForLine({"TFTP server serving"}, deadline)) {
    throw std::runtime_error("the PXE services did not start listening:\n" + log_);
  }
}

BootServices::~BootServices() { host_->terminate(std::chrono::seconds(30)); }

bool BootServices::WaitForLine(std::initializer_list<std::string> texts,
                               std::chrono::steady_clock::time_point deadline) {
  const auto holds = [&](const std::string& line) {
    return std::all_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return line.find(text) != std::string::npos; });
  };
  // Scanning starts at the log's beginning, so a line gathered by an earlier call still matches.
  // After each read, start has moved past the lines already checked, so only the new line is
  // scanned.
  std::size_t start = 0;
  while (true) {
    for (std::size_t end; (end = log_.find('\n', start)) != std::string::npos; start = end + 1) {
      if (holds(log_.substr(start, end - start))) return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    const auto line = host_->read_line(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
    // An empty result from read_line ends the wait as not found.
    if (!line) return false;
    log_ += *line + "\n";
  }
}

}  // namespace pxe_firmware
