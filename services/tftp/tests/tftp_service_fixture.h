#pragma once
// The TFTP server as the service host starts it, on a loopback port set for
// tests, serving a root with a boot image and a small text file; and the
// helpers its tests share.
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "services/tftp/tftp.h"
#include "testing/service_log_waiter.h"
#include "testing/temp_root.h"

namespace tftp_test {

inline constexpr std::size_t kImageSize = 100000;

// The boot image's bytes.
std::string Image();
std::string ReadFile(const std::filesystem::path& file);
std::uint16_t FreePort();
// Runs a shell command line; its exit status and its output (both streams).
std::pair<int, std::string> RunShell(const std::string& command);

// The bytes that the process's allocations hold now: neither what was
// freed (which a sanitizer may keep back a while) nor the allocator's own.
std::size_t HeapBytesInUse();

// Sets the process's limit of open files, soft and hard, before a service
// starts (each test runs in a process of its own); false when the system
// refuses it.
bool LimitOpenFiles(std::uint64_t files);

class TftpService : public ::testing::Test {
 protected:
  TftpService();
  ~TftpService() override;
  void SetUp() override;

  std::filesystem::path Root() const { return temp_.path() / "net" / "Server" / "Share" / "tftp root"; }
  std::filesystem::path Out() const { return temp_.path() / "out"; }
  std::string Url(const std::string& name) const { return "tftp://127.0.0.1:" + std::to_string(port_) + "/" + name; }
  // curl, from 127.0.0.`address`, with 3 s to read the small file: its
  // exit status and what it read (or what it said).
  std::pair<int, std::string> ReadWithin3s(std::uint32_t address) const;
  // A tftp-hpa command line.
  std::string Hpa(const std::string& mode, const std::string& command) const {
    return "/usr/bin/tftp -m " + mode + " 127.0.0.1 " + std::to_string(port_) + " -c " + command;
  }

  tolmira::testing::TempRoot temp_;
  std::uint16_t port_ = 0;
  tolmira::testing::LogWaiter log_{LOG_COMPONENT_TFTP};
  unsigned int result_ = 1;
  std::thread service_;
};

}  // namespace tftp_test
