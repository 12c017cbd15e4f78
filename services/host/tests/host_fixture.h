#pragma once
// Fixtures of the host's tests: a private platform root with the host's
// registry keys, and, for the database ones, a test database of each engine
// named by a db.ini with the services' login.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/registry/registry.h"
#include "testing/db/vosk_db_test.h"
#include "services/pxeproxy/proxy_database.h"
#include "testing/temp_root.h"

// Creates SOFTWARE\Tolmira and its keys "DHCP proxy", "TFTP server" and
// "Client Communications".
void CreateHostKeys();
// A REG_SZ value below SOFTWARE\Tolmira.
void SetHostValue(const std::wstring& subkey, const std::wstring& name, const std::wstring& value);
// The REG_SZ value, or "<missing>".
std::wstring HostValue(const std::wstring& subkey, const std::wstring& name);
// Registers the host program of this build as the service "Tolmira", as the
// service starter knows it; false when it could not.
bool RegisterHostService();

class HostRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateHostKeys(); }

  tolmira::testing::TempRoot m_root;
  // No db.ini: the TFTP root path is "tftp root" alone.
  ProxyDatabase m_proxy{m_root.path() / "missing" / "db.ini"};
};

class HostDbTest : public VoskDbTest {
 protected:
  void SetUp() override;

  tolmira::testing::TempRoot m_root;
  std::unique_ptr<ProxyDatabase> m_proxy;
};
