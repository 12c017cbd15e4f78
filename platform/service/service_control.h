#pragma once
// The service database: each installed service is a record in the registry,
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\NAME, holding Type,
// Start, ErrorControl, ImagePath (REG_EXPAND_SZ), DisplayName, ObjectName
// ("LocalSystem"), DependOnService (REG_MULTI_SZ, when there are
// dependencies) and Description. A key there without a Type value is not a
// service (the event-log sources live below Services\EventLog, for one).
//
// Calls return Win32 codes with the service manager's semantics:
//   - ERROR_SERVICE_EXISTS when a service of that name is installed already,
//     ERROR_SERVICE_DOES_NOT_EXIST when opening one that is not;
//   - ERROR_SERVICE_MARKED_FOR_DELETE for a handle whose service has been
//     removed (through it or another handle);
//   - ERROR_ACCESS_DENIED when a handle lacks the right an operation needs
//     (creating needs SC_MANAGER_CREATE_SERVICE, removing DELETE, querying
//     SERVICE_QUERY_CONFIG, a new description SERVICE_CHANGE_CONFIG) or the
//     registry cannot be written;
//   - ERROR_INVALID_NAME for an empty service name, one longer than 255
//     characters or holding a slash, a backslash or a control character;
//     ERROR_INVALID_PARAMETER for a configuration outside what this platform
//     runs (driver types, boot or system start, error control above 3, an
//     empty program path, control characters in a text);
//   - ERROR_INVALID_HANDLE for a closed handle.
// Names compare without regard to case, as registry keys do.
//
// Installing does not start the service. Where the caller asks for it,
// install and removal also write and delete a systemd unit (see
// systemd_unit.h); where systemd does not run, that part is skipped and the
// install succeeds all the same.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/service/service_types.h"

namespace tolmira::service {

// The configuration of an installed service (CreateService's parameters).
// Load-order groups, tags and accounts are not offered: services run under
// the account that starts the service manager's units.
struct ServiceConfig {
  std::wstring service_name;
  std::wstring display_name;  // empty: the service name
  DWORD service_type = SERVICE_WIN32_OWN_PROCESS;
  DWORD start_type = SERVICE_DEMAND_START;
  DWORD error_control = SERVICE_ERROR_NORMAL;
  std::wstring binary_path_name;  // ImagePath: the program, then its arguments
  std::vector<std::wstring> dependencies;
  // Also install a systemd unit that runs the program (where systemd runs).
  // A request to create, not part of the record: query_config leaves it false.
  bool systemd_unit = false;
};

// A handle to the service manager of this computer (OpenSCManager). The
// handle closes itself when destroyed; a moved-from handle is closed.
class ServiceManager {
 public:
  ServiceManager() = default;
  ServiceManager(ServiceManager&& other) noexcept;
  ServiceManager& operator=(ServiceManager&& other) noexcept;
  ServiceManager(const ServiceManager&) = delete;
  ServiceManager& operator=(const ServiceManager&) = delete;

  LONG open(DWORD access = SC_MANAGER_ALL_ACCESS);
  void close();
  bool is_open() const { return open_; }
  DWORD access() const { return access_; }

 private:
  bool open_ = false;
  DWORD access_ = 0;
};

// A handle to one installed service (OpenService, CreateService). Closes
// itself when destroyed; a moved-from handle is closed.
class Service {
 public:
  Service() = default;
  Service(Service&& other) noexcept;
  Service& operator=(Service&& other) noexcept;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // OpenService: opens the installed service `name`.
  LONG open(const ServiceManager& manager, std::wstring_view name, DWORD access);
  // CreateService: installs the service and opens this handle on it.
  LONG create(const ServiceManager& manager, const ServiceConfig& config,
              DWORD access = SERVICE_ALL_ACCESS);
  // DeleteService: removes the record (and the systemd unit written for it).
  // The handle stays open; further calls through it report the removal.
  LONG remove();

  // QueryServiceConfig. `service_name` is the name the handle was opened with.
  LONG query_config(ServiceConfig& out) const;
  // ChangeServiceConfig2 with the description level, and reading it back
  // (empty when none was set).
  LONG set_description(std::wstring_view description);
  LONG query_description(std::wstring& out) const;

  void close();
  bool is_open() const { return open_; }

 private:
  LONG check(DWORD right) const;

  bool open_ = false;
  bool removed_ = false;
  std::wstring name_;
  DWORD access_ = 0;
};

}  // namespace tolmira::service
