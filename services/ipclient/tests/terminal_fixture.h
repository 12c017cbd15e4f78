#pragma once
// A terminal for one test: a private platform root, a real tolmira-agent
// whose disk is a folder under it, and a PV_IP_Obj connected to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/ipclient/remote/pv_ip_obj.h"
#include "testing/agent/agent_process.h"
#include "testing/temp_root.h"

class TerminalTest : public ::testing::Test {
 protected:
  // Starts the agent of a terminal of kind `os` ("NT", "LX", ...) speaking
  // protocol `version` ("3" or "2") with the user `user` logged on (none
  // when empty), and connects the object to it.
  void Start(const char* version, const char* os, const std::string& user = "operator");

  // The folder that stands for the terminal's disk (C:\).
  std::filesystem::path Disk() const { return m_root.path() / "disk"; }
  // A folder of the server for the test's own files.
  std::filesystem::path ServerFolder() const { return m_root.path() / "server"; }

  PV_IP_Obj& Object() { return *m_object; }

  tolmira::testing::TempRoot m_root;
  std::unique_ptr<AgentProcess> m_agent;
  std::unique_ptr<PV_IP_Obj> m_object;
};

// Writes `content` to `path`, creating its folder.
void WriteFile(const std::filesystem::path& path, const std::string& content);
// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
