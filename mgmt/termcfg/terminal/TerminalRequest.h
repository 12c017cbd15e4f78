#pragma once
// The request context of one operation on a terminal: a zero-filled SNMP
// request for the caller's unit, with the model whose MGT.INI section
// resolves the product-specific OID names, freed when the operation ends.
#include <memory>
#include <string_view>

#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "platform/base/export.h"

// The model of the terminal family that this library configures.
inline constexpr std::string_view kTerminalModel = "KLX4100";
// The top key of every terminal registry access.
inline constexpr int kTerminalRegistryTop = 2;

class TOLMIRA_API TerminalRequest {
 public:
  TerminalRequest(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);

  // A GET (instance 0) or SET of the variable `name`: Cobbrel's result.
  int Get(std::string_view name);
  int Set(std::string_view name, std::string_view value);

  // A value or the list of subkeys of the terminal's registry.
  int RegistryValue(const char* subKey, const char* valueName, int valueType);
  int RegistryEnum(const char* subKey);

  // Makes this server the terminal's trap destination: Cobbrel's result.
  int SetTrapServer();
  // The same as the first step of an operation: on failure reports
  // 2000 with "<operation>: SetTerminalTrapServerEntry failed" and returns 0.
  int SetTrapServerFirst(std::string_view operation);

  // The value text of the last exchange (or its detailed error text).
  std::string_view Value() const;

  SNMPRequest* get() { return request_.get(); }
  InitStruct* init() const { return init_; }
  ErrorStruct* err() const { return err_; }

 private:
  std::unique_ptr<SNMPRequest> request_;
  InitStruct* init_;
  ErrorStruct* err_;
};

// Reports a management code of this library with SetError.
void ReportNostelError(ErrorStruct* err, int code, std::string_view recordText, const char* logText);
