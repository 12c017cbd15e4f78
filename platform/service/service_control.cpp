/*
 * Keeps service handles as plain state and does the real work in the registry record on each call.
 * ServiceManager::open always succeeds and only remembers the rights. A Service must be opened or
 * created through an open manager, and every later operation first runs check and then reopens the
 * record by name, so a record deleted through another handle is noticed. Creating writes the
 * optional systemd unit before the record and undoes both on failure.
 */
#include "platform/service/service_control.h"

#include <utility>

#include "platform/registry/registry.h"
#include "platform/service/service_record.h"
#include "platform/service/systemd_unit.h"

namespace tolmira::service {

ServiceManager::ServiceManager(ServiceManager&& other) noexcept
    : open_(std::exchange(other.open_, false)), access_(std::exchange(other.access_, 0)) {}

ServiceManager& ServiceManager::operator=(ServiceManager&& other) noexcept {
  open_ = std::exchange(other.open_, false);
  access_ = std::exchange(other.access_, 0);
  return *this;
}

LONG ServiceManager::open(DWORD access) {
  open_ = true;
  access_ = access;
  return ERROR_SUCCESS;
}

void ServiceManager::close() {
  open_ = false;
  access_ = 0;
}

Service::Service(Service&& other) noexcept
    : open_(std::exchange(other.open_, false)),
      removed_(std::exchange(other.removed_, false)),
      name_(std::move(other.name_)),
      access_(std::exchange(other.access_, 0)) {}

Service& Service::operator=(Service&& other) noexcept {
  open_ = std::exchange(other.open_, false);
  removed_ = std::exchange(other.removed_, false);
  name_ = std::move(other.name_);
  access_ = std::exchange(other.access_, 0);
  return *this;
}

LONG Service::open(const ServiceManager& manager, std::wstring_view name, DWORD access) {
  close();
  if (!manager.is_open()) return ERROR_INVALID_HANDLE;
  registry::Key key;
  // The key only proves the service is installed. It is closed on return, and each later call
  // opens the record again.
  if (const LONG result = record::open(name, registry::KEY_READ, key); result != ERROR_SUCCESS) return result;
  open_ = true;
  name_ = name;
  access_ = access;
  return ERROR_SUCCESS;
}

LONG Service::create(const ServiceManager& manager, const ServiceConfig& config, DWORD access) {
  close();
  if (!manager.is_open()) return ERROR_INVALID_HANDLE;
  if ((manager.access() & SC_MANAGER_CREATE_SERVICE) == 0) return ERROR_ACCESS_DENIED;
  if (const LONG result = record::check_config(config); result != ERROR_SUCCESS) return result;

  registry::Key key;
  bool created = false;
  // created tells whether the key is new. A later failure removes the key only in that case, so an
  // existing key without a Type value is left in place.
  if (const LONG result = record::create(config.service_name, key, created); result != ERROR_SUCCESS) {
    return result;
  }
  // When systemd_unit is false, or unit_dir gives no directory, no unit is written and result
  // starts as success.
  const auto unit_dir = config.systemd_unit ? systemd::unit_dir() : std::nullopt;
  LONG result = unit_dir ? systemd::write_unit(*unit_dir, config) : ERROR_SUCCESS;
  // Recorded before record::write so the rollback knows whether there is a unit to delete.
  const bool unit_written = unit_dir && result == ERROR_SUCCESS;
  if (result == ERROR_SUCCESS) result = record::write(key, config);
  if (result != ERROR_SUCCESS) {
    key.close();
    // This call's handle on the key was closed just above, before the unit and the key are
    // deleted.
    if (unit_written) systemd::remove_unit(*unit_dir, config.service_name);
    if (created) record::remove(config.service_name);
    return result;
  }
  open_ = true;
  name_ = config.service_name;
  access_ = access;
  return ERROR_SUCCESS;
}

LONG Service::check(DWORD right) const {
  if (!open_) return ERROR_INVALID_HANDLE;
  // The order decides the code: a closed handle reports an invalid handle, and a removed service
  // reports marked for deletion even when the right is missing.
  if (removed_) return ERROR_SERVICE_MARKED_FOR_DELETE;
  if ((access_ & right) == 0) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

namespace {

// The record behind an open handle; a record removed meanwhile (through
// another handle) counts as marked for deletion.
LONG open_record(std::wstring_view name, registry::REGSAM access, registry::Key& key) {
  const LONG result = record::open(name, access, key);
  return result == ERROR_SERVICE_DOES_NOT_EXIST ? ERROR_SERVICE_MARKED_FOR_DELETE : result;
}

}  // namespace

LONG Service::remove() {
  if (const LONG result = check(DELETE); result != ERROR_SUCCESS) return result;
  registry::Key key;
  if (const LONG result = open_record(name_, registry::KEY_READ, key); result != ERROR_SUCCESS) return result;
  // The key is opened only to confirm the record still exists. Its handle is closed before the
  // unit and the record are deleted.
  key.close();
  if (const auto unit_dir = systemd::unit_dir()) {
    // The unit goes first. If removing it fails, the record stays and the handle is not marked
    // removed.
    if (const LONG result = systemd::remove_unit(*unit_dir, name_); result != ERROR_SUCCESS) return result;
  }
  if (const LONG result = record::remove(name_); result != ERROR_SUCCESS) return result;
  removed_ = true;
  return ERROR_SUCCESS;
}

LONG Service::query_config(ServiceConfig& out) const {
  if (const LONG result = check(SERVICE_QUERY_CONFIG); result != ERROR_SUCCESS) return result;
  registry::Key key;
  if (const LONG result = open_record(name_, registry::KEY_READ, key); result != ERROR_SUCCESS) return result;
  ServiceConfig config;
  config.service_name = name_;
  // record::read fills config only on success, and out is assigned last, so a failed query leaves
  // out untouched. systemd_unit stays false.
  if (const LONG result = record::read(key, config); result != ERROR_SUCCESS) return result;
  out = std::move(config);
  return ERROR_SUCCESS;
}

LONG Service::set_description(std::wstring_view description) {
  if (const LONG result = check(SERVICE_CHANGE_CONFIG); result != ERROR_SUCCESS) return result;
  registry::Key key;
  LONG result = open_record(name_, registry::KEY_ALL_ACCESS, key);
  if (result == ERROR_SUCCESS) result = key.set_string(L"Description", description);
  return result;
}

LONG Service::query_description(std::wstring& out) const {
  if (const LONG result = check(SERVICE_QUERY_CONFIG); result != ERROR_SUCCESS) return result;
  registry::Key key;
  LONG result = open_record(name_, registry::KEY_READ, key);
  std::wstring description;
  if (result == ERROR_SUCCESS) result = key.query_string(L"Description", description);
  // open_record never passes on ERROR_FILE_NOT_FOUND for a missing record, so here it only means
  // there is no Description value, which reads as an empty description.
  if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
  if (result == ERROR_SUCCESS) out = std::move(description);
  return result;
}

void Service::close() {
  open_ = false;
  removed_ = false;
  name_.clear();
  access_ = 0;
}

}  // namespace tolmira::service
