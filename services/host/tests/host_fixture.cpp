/*
 * Sets up the host's registry state and database connection for the host tests. CreateHostKeys,
 * SetHostValue and HostValue build, write and read paths below config_names::kServiceRootKey, and
 * RegisterHostService registers this build's program as the service "Tolmira". HostDbTest::SetUp
 * runs after the database fixture has made its test database. It then stores that database's login
 * under the root key, writes a db.ini naming the engine and path, and only then builds the
 * ProxyDatabase from that file.
 */
#include "services/host/tests/host_fixture.h"

#include <fstream>

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "platform/service/service_control.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/service_database_login.h"

// Each of the three subkeys is created by its full path, root key plus backslash plus subkey.
void CreateHostKeys() {
  for (const wchar_t* subkey :
       {config_names::kProxySubkey, config_names::kTftpSubkey, config_names::kClientCommsSubkey}) {
    tolmira::registry::Key key;
    key.create(tolmira::registry::HKEY_LOCAL_MACHINE, std::wstring(config_names::kServiceRootKey) + L"\\" + subkey);
  }
}

void SetHostValue(const std::wstring& subkey, const std::wstring& name, const std::wstring& value) {
  tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE,
                                  std::wstring(config_names::kServiceRootKey) + L"\\" + subkey, name, value);
}

std::wstring HostValue(const std::wstring& subkey, const std::wstring& name) {
  std::wstring value;
  // Any failed read, whether of the key or the value, gives the text "<missing>", so tests can
  // compare it like any other value.
  if (tolmira::registry::read_string(tolmira::registry::HKEY_LOCAL_MACHINE,
                                     std::wstring(config_names::kServiceRootKey) + L"\\" + subkey, name,
                                     value) != ERROR_SUCCESS) {
    return L"<missing>";
  }
  return value;
}

// False on the first failure, opening the service manager or creating the service; the binary is
// the TOLMIRA_SERVICES path of this build.
bool RegisterHostService() {
  tolmira::service::ServiceManager manager;
  if (manager.open() != ERROR_SUCCESS) return false;
  tolmira::service::ServiceConfig config;
  config.service_name = L"Tolmira";
  config.binary_path_name = tolmira::text::widen(TOLMIRA_SERVICES);
  tolmira::service::Service service;
  return service.create(manager, config) == ERROR_SUCCESS;
}

void HostDbTest::SetUp() {
  VoskDbTest::SetUp();
  // The rest reads the database that the base set-up made, so it stops once that has failed
  // fatally.
  if (HasFatalFailure()) return;
  CreateHostKeys();
  const tag_DBINFO record = ConnectionRecord();
  tolmira::registry::Key base;
  base.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
  base.set_string(kDatabaseUserValue, tolmira::text::field_view(record.user));
  // The user is stored as it is, the password only scrambled.
  base.set_string(kDatabasePasswordValue, ScramblePassword(tolmira::text::field_view(record.password)));
  const std::filesystem::path dbIni = m_root.path() / "db.ini";
  // Lines end in CRLF; the type is SQLITE for a SQLite record and POSTGRESQL for any other, and
  // the path is the record's server field.
  std::ofstream(dbIni, std::ios::binary) << "[Database]\r\ntype="
                                         << (record.type == DBTYPE_SQLITE ? "SQLITE" : "POSTGRESQL")
                                         << "\r\npath=" << tolmira::text::narrow(tolmira::text::field_view(record.server))
                                         << "\r\n";
  // Built only now, because it reads the db.ini written just above.
  m_proxy = std::make_unique<ProxyDatabase>(dbIni);
  db().execute(L"UPDATE SWREPS SET SWREPPATH = ? WHERE SWREPNAME = 'MASTER'", {std::wstring(L"C:\\repo")});
}
