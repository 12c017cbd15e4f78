/*
 * Exercises the service records that `ServiceManager` and `Service` keep as registry keys under
 * the Services key of a temporary root: creating, opening, querying and removing them, and the
 * error codes each step returns. Every test first opens the manager, then works through `Service`
 * handles taken from it. Some tests also read the keys directly through `registry::Key`, to check
 * what other registry readers see. Names are matched without regard to case, but a query reports
 * the name the handle was opened with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/service/service_control.h"
#include "testing/temp_root.h"

namespace tolmira::service {
namespace {

using registry::HKEY_LOCAL_MACHINE;

// Where the records live; tests open keys below it directly to see the stored values or to count
// the records.
constexpr wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services";

// A configuration the platform accepts; tests change single fields of it to reach each refusal or
// difference.
ServiceConfig sample_config() {
  ServiceConfig config;
  config.service_name = L"Tolmira";
  config.display_name = L"Tolmira Services";
  // The combined type bits are stored and read back unchanged, as the first test checks.
  config.service_type = SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS;
  config.start_type = SERVICE_AUTO_START;
  config.error_control = SERVICE_ERROR_NORMAL;
  config.binary_path_name = L"/opt/tolmira/bin/TolmiraServices -S";
  // A dependency whose name contains blanks, which is read back as the same one-element list.
  config.dependencies = {L"Microsoft DHCP Server"};
  return config;
}

class ServiceControl : public ::testing::Test {
 protected:
  // The manager is opened with every right, so that refusals in these tests come from the service
  // handle's rights alone.
  void SetUp() override { ASSERT_EQ(manager_.open(SC_MANAGER_ALL_ACCESS), ERROR_SUCCESS); }

  // Only the result of create matters to callers; the `Service` is dropped on return.
  LONG install(const ServiceConfig& config) {
    Service service;
    return service.create(manager_, config);
  }

  // Declared before `manager_`, so the temporary root is built first and destroyed last, after the
  // manager.
  tolmira::testing::TempRoot root_;
  ServiceManager manager_;
};

TEST_F(ServiceControl, InstallsQueriesAndRemovesARecord) {
  const ServiceConfig config = sample_config();
  Service created;
  ASSERT_EQ(created.create(manager_, config), ERROR_SUCCESS);
  EXPECT_EQ(created.set_description(L"Tolmira Administrative Software"), ERROR_SUCCESS);
  created.close();

  Service opened;
  // Opened by an upper-case name with only query and delete rights, which are all that the rest of
  // this test needs.
  ASSERT_EQ(opened.open(manager_, L"TOLMIRA", SERVICE_QUERY_CONFIG | DELETE), ERROR_SUCCESS);
  ServiceConfig read;
  ASSERT_EQ(opened.query_config(read), ERROR_SUCCESS);
  // The reported name is the one used to open the handle, not the one it was created with.
  EXPECT_EQ(read.service_name, L"TOLMIRA");
  EXPECT_EQ(read.display_name, config.display_name);
  EXPECT_EQ(read.service_type, config.service_type);
  EXPECT_EQ(read.start_type, config.start_type);
  EXPECT_EQ(read.error_control, config.error_control);
  EXPECT_EQ(read.binary_path_name, config.binary_path_name);
  EXPECT_EQ(read.dependencies, config.dependencies);
  std::wstring description;
  EXPECT_EQ(opened.query_description(description), ERROR_SUCCESS);
  EXPECT_EQ(description, L"Tolmira Administrative Software");

  // The record as other readers of the registry see it.
  registry::Key record;
  // Read directly, the key has the name as it was created ("Tolmira").
  ASSERT_EQ(record.open(HKEY_LOCAL_MACHINE, std::wstring(kServicesKey) + L"\\Tolmira"), ERROR_SUCCESS);
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_EQ(record.query_value(L"ImagePath", type, data), ERROR_SUCCESS);
  // The program path is stored as an expandable string, not a plain one.
  EXPECT_EQ(type, registry::REG_EXPAND_SZ);
  std::wstring account;
  EXPECT_EQ(record.query_string(L"ObjectName", account), ERROR_SUCCESS);
  // No account was given, so the record names LocalSystem.
  EXPECT_EQ(account, L"LocalSystem");
  record.close();

  ASSERT_EQ(opened.remove(), ERROR_SUCCESS);
  // After a removal the handle stays open, but each further call on it reports that the service is
  // marked for deletion.
  EXPECT_EQ(opened.remove(), ERROR_SERVICE_MARKED_FOR_DELETE);
  EXPECT_EQ(opened.query_config(read), ERROR_SERVICE_MARKED_FOR_DELETE);
  Service again;
  // The record is gone at once for new opens, even though `opened` still holds its handle.
  EXPECT_EQ(again.open(manager_, L"Tolmira", SERVICE_QUERY_CONFIG), ERROR_SERVICE_DOES_NOT_EXIST);
  // Installing once more works after the removal.
  EXPECT_EQ(install(config), ERROR_SUCCESS);
}

TEST_F(ServiceControl, InstallingTwiceAndOpeningAMissingServiceGiveTheServiceCodes) {
  ServiceConfig config = sample_config();
  // Cleared so that the check at the end can show that the dependencies come from the first
  // install.
  config.dependencies.clear();
  ASSERT_EQ(install(config), ERROR_SUCCESS);
  // A different case of the same name still collides, and the new program path must not replace
  // the stored one.
  config.service_name = L"tolmira";
  config.binary_path_name = L"/elsewhere/program";
  EXPECT_EQ(install(config), ERROR_SERVICE_EXISTS);

  Service service;
  ASSERT_EQ(service.open(manager_, L"Tolmira", SERVICE_QUERY_CONFIG), ERROR_SUCCESS);
  ServiceConfig read;
  ASSERT_EQ(service.query_config(read), ERROR_SUCCESS);
  EXPECT_EQ(read.binary_path_name, sample_config().binary_path_name);
  EXPECT_TRUE(read.dependencies.empty());

  Service missing;
  EXPECT_EQ(missing.open(manager_, L"Missing", DELETE), ERROR_SERVICE_DOES_NOT_EXIST);
  // An open that failed leaves no handle, so remove reports an invalid handle rather than a
  // missing service.
  EXPECT_EQ(missing.remove(), ERROR_INVALID_HANDLE);
}

TEST_F(ServiceControl, AKeyWithoutAServiceTypeIsNoService) {
  // The event-log sources live below Services\EventLog.
  registry::Key source;
  // Creating a key below `EventLog` also creates `Services\EventLog` itself, but that key has no
  // service type value.
  ASSERT_EQ(source.create(HKEY_LOCAL_MACHINE,
                          std::wstring(kServicesKey) + L"\\EventLog\\Application\\Tolmira"),
            ERROR_SUCCESS);
  source.close();
  Service service;
  EXPECT_EQ(service.open(manager_, L"EventLog", SERVICE_QUERY_CONFIG), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST_F(ServiceControl, ARemovalThroughOneHandleShowsThroughAnother) {
  ASSERT_EQ(install(sample_config()), ERROR_SUCCESS);
  Service first;
  Service second;
  ASSERT_EQ(first.open(manager_, L"Tolmira", SERVICE_ALL_ACCESS), ERROR_SUCCESS);
  ASSERT_EQ(second.open(manager_, L"Tolmira", SERVICE_ALL_ACCESS), ERROR_SUCCESS);
  ASSERT_EQ(first.remove(), ERROR_SUCCESS);
  // The second handle was opened before the removal, yet it sees the deletion mark as well.
  EXPECT_EQ(second.set_description(L"x"), ERROR_SERVICE_MARKED_FOR_DELETE);
  EXPECT_EQ(second.remove(), ERROR_SERVICE_MARKED_FOR_DELETE);
}

TEST_F(ServiceControl, EveryOperationNeedsItsAccessRight) {
  ASSERT_EQ(install(sample_config()), ERROR_SUCCESS);
  ServiceManager enumerate_only;
  // A manager with only the enumerate right may open existing services but may not create new
  // ones.
  ASSERT_EQ(enumerate_only.open(SC_MANAGER_ENUMERATE_SERVICE), ERROR_SUCCESS);
  ServiceConfig other = sample_config();
  other.service_name = L"Other";
  Service service;
  EXPECT_EQ(service.create(enumerate_only, other), ERROR_ACCESS_DENIED);

  ASSERT_EQ(service.open(enumerate_only, L"Tolmira", SERVICE_QUERY_CONFIG), ERROR_SUCCESS);
  // The handle has only the query right, so removing and changing the description are both
  // refused.
  EXPECT_EQ(service.remove(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(service.set_description(L"x"), ERROR_ACCESS_DENIED);
  // Reopening the same `Service` replaces its handle with one that can only delete, which then
  // cannot query.
  ASSERT_EQ(service.open(enumerate_only, L"Tolmira", DELETE), ERROR_SUCCESS);
  ServiceConfig read;
  EXPECT_EQ(service.query_config(read), ERROR_ACCESS_DENIED);

  ServiceManager closed;
  // The open fails against a manager that was never opened, and the earlier handle is dropped too,
  // as the next two checks show.
  EXPECT_EQ(service.open(closed, L"Tolmira", DELETE), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(service.is_open());
  EXPECT_EQ(service.query_config(read), ERROR_INVALID_HANDLE);
}

TEST_F(ServiceControl, RefusesConfigurationsThisPlatformCannotRun) {
  struct Case {
    const char* what;
    void (*change)(ServiceConfig&);
    LONG expected;
  };
  // Each case changes one field of the sample configuration and names the code it must produce;
  // name faults give ERROR_INVALID_NAME, all other faults ERROR_INVALID_PARAMETER.
  const Case cases[] = {
      {"empty name", [](ServiceConfig& c) { c.service_name.clear(); }, ERROR_INVALID_NAME},
      {"backslash in name", [](ServiceConfig& c) { c.service_name = L"a\\b"; }, ERROR_INVALID_NAME},
      {"slash in name", [](ServiceConfig& c) { c.service_name = L"a/b"; }, ERROR_INVALID_NAME},
      {"line break in name", [](ServiceConfig& c) { c.service_name = L"a\nb"; }, ERROR_INVALID_NAME},
      {"name too long", [](ServiceConfig& c) { c.service_name.assign(256, L'n'); }, ERROR_INVALID_NAME},
      {"driver", [](ServiceConfig& c) { c.service_type = SERVICE_KERNEL_DRIVER; }, ERROR_INVALID_PARAMETER},
      {"boot start", [](ServiceConfig& c) { c.start_type = SERVICE_BOOT_START; }, ERROR_INVALID_PARAMETER},
      {"error control", [](ServiceConfig& c) { c.error_control = 4; }, ERROR_INVALID_PARAMETER},
      {"no program", [](ServiceConfig& c) { c.binary_path_name.clear(); }, ERROR_INVALID_PARAMETER},
      {"line break in path", [](ServiceConfig& c) { c.binary_path_name += L"\n[Service]"; },
       ERROR_INVALID_PARAMETER},
      {"line break in display name", [](ServiceConfig& c) { c.display_name = L"a\r\nb"; },
       ERROR_INVALID_PARAMETER},
      {"bad dependency", [](ServiceConfig& c) { c.dependencies = {L"a\\b"}; }, ERROR_INVALID_PARAMETER},
  };
  // Each case starts from a fresh sample configuration, so exactly one fault is tried at a time.
  for (const Case& c : cases) {
    ServiceConfig config = sample_config();
    c.change(config);
    EXPECT_EQ(install(config), c.expected) << c.what;
  }
  registry::Key services;
  registry::KeyInfo info;
  // If no install ever created the Services key, the open fails and the check below rests on the
  // default `KeyInfo`.
  if (services.open(HKEY_LOCAL_MACHINE, kServicesKey) == ERROR_SUCCESS) {
    ASSERT_EQ(services.query_info(info), ERROR_SUCCESS);
  }
  // Zero subkeys shows that no refused configuration left even a partial record behind.
  EXPECT_EQ(info.subkeys, 0u) << "a refused install left a record";
}

}  // namespace
}  // namespace tolmira::service
