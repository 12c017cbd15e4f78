/*
 * Keeps one SNMP request for a single terminal operation, so that each step of the operation
 * shares the same unit, model, init and error structures. Get, Set, RegistryValue and RegistryEnum
 * each put the variable or key into that request and return the result of the SNMP access call.
 * Value reads back the text that the last call left in the request. SetTrapServerFirst is the
 * opening step of an operation: it makes this server the trap destination and reports a management
 * error when it cannot.
 */
#include "mgmt/termcfg/terminal/TerminalRequest.h"

#include <string>

#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "mgmt/termcfg/NostelErrors.h"
#include "platform/text/bounded_copy.h"

TerminalRequest::TerminalRequest(MacIpEntry* unit, InitStruct* init, ErrorStruct* err)
    : request_(std::make_unique<SNMPRequest>()), init_(init), err_(err) {
  request_->unit = unit;
  // The model is set once here, so that every later call in the operation resolves its variable
  // names through that model's section.
  tolmira::text::copy_bounded(request_->model, kTerminalModel);
}

int TerminalRequest::Get(std::string_view name) {
  tolmira::text::copy_bounded(request_->oidName, name);
  return GetSNMPStrValue(request_.get(), 0, init_, err_);
}

int TerminalRequest::Set(std::string_view name, std::string_view value) {
  tolmira::text::copy_bounded(request_->oidName, name);
  // The value is copied into a std::string because a string_view need not end in a NUL and the
  // call takes a C string.
  return SetSNMPValue(request_.get(), std::string(value).c_str(), init_, err_);
}

int TerminalRequest::RegistryValue(const char* subKey, const char* valueName, int valueType) {
  return GetSNMPRegistryValue(request_.get(), kTerminalRegistryTop, subKey, valueName, valueType, init_, err_);
}

int TerminalRequest::RegistryEnum(const char* subKey) {
  return GetSNMPRegistryEnum(request_.get(), kTerminalRegistryTop, subKey, init_, err_);
}

int TerminalRequest::SetTrapServer() { return SetTerminalTrapServerEntry(request_.get(), init_, err_); }

int TerminalRequest::SetTrapServerFirst(std::string_view operation) {
  if (SetTrapServer() == 1) return 1;
  const std::string log = std::string(operation) + ": SetTerminalTrapServerEntry failed";
  // The text that the failed exchange left in the request becomes the record text of the error.
  ReportNostelError(err_, kNostelTrapServerEntry, Value(), log.c_str());
  return 0;
}

std::string_view TerminalRequest::Value() const { return tolmira::text::field_view(request_->value); }

void ReportNostelError(ErrorStruct* err, int code, std::string_view recordText, const char* logText) {
  // The record text is copied so that a NUL-terminated string can be passed to SetError.
  SetError(err, kErrorTypeMgt, code, std::string(recordText).c_str(), logText);
}
