#pragma once
// Reading and writing service records in the registry (see service_control.h
// for the layout).
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"
#include "platform/service/service_control.h"

namespace tolmira::service::record {

inline constexpr std::wstring_view kServicesKey = L"SYSTEM\\CurrentControlSet\\Services";

// ERROR_SUCCESS, or ERROR_INVALID_NAME for a name no service can have.
LONG check_name(std::wstring_view name);
// ERROR_SUCCESS, or the code CreateService gives for the configuration.
LONG check_config(const ServiceConfig& config);

// Opens the record of an installed service: ERROR_SERVICE_DOES_NOT_EXIST
// when there is none.
LONG open(std::wstring_view name, registry::REGSAM access, registry::Key& key);

// Creates the key of a new record, or opens a key of that name that holds
// no service: ERROR_SERVICE_EXISTS when a service is installed under it.
// `created` tells whether the key is new.
LONG create(std::wstring_view name, registry::Key& key, bool& created);

// Deletes the record with everything below it.
LONG remove(std::wstring_view name);

// Writes every value of the configuration into the key; Type goes last, so
// that the record counts as a service only once it is complete.
LONG write(registry::Key& key, const ServiceConfig& config);
LONG read(const registry::Key& key, ServiceConfig& config);

}  // namespace tolmira::service::record
