#pragma once
// The PXE proxy and the TFTP server as an administrator runs them: the
// service host tolmira_services on a platform root prepared by the set-up
// of scripts/run.sh --pxe (scripts/lib/root_setup.sh), running in a
// namespace, its log lines read from its standard error.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "testing/netns/network_namespace.h"
#include "testing/process/child_process.h"

namespace pxe_firmware {

// Prepares `root` (the test's platform root) as scripts/run.sh --pxe does,
// with the programs of this build. Throws std::runtime_error with the
// set-up's output when it fails.
void PrepareRootAsRunShDoes(const std::filesystem::path& root);

// The MASTER share's TFTP root in a prepared root.
std::filesystem::path TftpRootOf(const std::filesystem::path& root);

class BootServices {
 public:
  // Starts the service host in `ns` and waits until the PXE proxy and the
  // TFTP server listen. Throws std::runtime_error with its log when they do
  // not within the time.
  explicit BootServices(const tolmira::net::testing::NetworkNamespace& ns);
  ~BootServices();
  BootServices(const BootServices&) = delete;
  BootServices& operator=(const BootServices&) = delete;

  // Whether a line containing every one of the texts is logged before the
  // deadline.
  bool WaitForLine(std::initializer_list<std::string> texts, std::chrono::steady_clock::time_point deadline);
  // Every line logged so far.
  const std::string& Log() const { return log_; }

 private:
  std::unique_ptr<tolmira::testing::ChildProcess> host_;
  std::string log_;
};

}  // namespace pxe_firmware
