#pragma once
// The boot-decision fixture: the pending-update test database of each engine
// (MASTER repository \\Server\Share), a db.ini that names it, the services'
// database login set to the test server's, and the repository's pxelogs
// folder in the private platform root.
#include <filesystem>
#include <fstream>
#include <string>

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "services/common/service_database_login.h"
#include "testing/db/pending_test.h"
#include "services/pxeproxy/proxy_database.h"

class ProxyDbTest : public PendingTest {
 protected:
  void SetUp() override {
    PendingTest::SetUp();
    if (HasFatalFailure()) return;
    const tag_DBINFO record = ConnectionRecord();
    tolmira::registry::Key base;
    base.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
    base.set_string(kDatabaseUserValue, tolmira::text::field_view(record.user));
    base.set_string(kDatabasePasswordValue, ScramblePassword(tolmira::text::field_view(record.password)));
    WriteDbIni(record.type == DBTYPE_SQLITE ? "SQLITE" : "POSTGRESQL",
               tolmira::text::narrow(tolmira::text::field_view(record.server)));
    std::filesystem::create_directories(PxeLogs());
  }

  void WriteDbIni(const std::string& type, const std::string& path) const {
    std::ofstream(DbIni(), std::ios::binary) << "[Database]\r\ntype=" << type << "\r\npath=" << path << "\r\n";
  }

  std::filesystem::path DbIni() const { return database().folder() / "db.ini"; }
  // The folder that \\Server\Share\pxelogs maps to.
  std::filesystem::path PxeLogs() const { return Root().path() / "net" / "Server" / "Share" / "pxelogs"; }
};
