#pragma once
// Reading and setting one variable of a terminal over SNMP. Callers name the
// variable by an OID name of MGT.INI (or, for a GET, a dotted OID); values
// travel as text both ways. Every failure fills the request's value with a
// detailed text and the error record with a code of the 4000-4699 range.
#include <cstddef>
#include <string>
#include <string_view>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"
#include "platform/base/export.h"

// One request, allocated and cleared by the caller.
//   unit:    the terminal (its MAC and address)
//   model:   the terminal's model code, e.g. "KLX4100": selects the model's
//            section and enterprise prefix in MGT.INI
//   oidName: an OID name of MGT.INI, or a dotted OID
//   value:   after a GET the value text; after a failure the detailed text
struct SNMPRequest {
  MacIpEntry* unit;
  char model[51];
  char oidName[129];
  char value[1024];
};

// The longest value text a SET sends.
inline constexpr std::size_t kSnmpSetValueMax = 499;

extern "C" {

// Reads the variable req->oidName (with ".instance" appended when instance
// is not 0) from the terminal: 1 with the value text in req->value, else 0.
// A success leaves err as it was.
TOLMIRA_API int GetSNMPStrValue(SNMPRequest* req, int instance, InitStruct* init, ErrorStruct* err);
// The same; the last argument is not used.
int GetSNMPStrValueEx(SNMPRequest* req, int instance, InitStruct* init, ErrorStruct* err, int reserved);

// Writes the value text to the variable req->oidName, in the type the
// terminal reports for it: 1 on success (req->value then reads
// "NoneNoneNone") and when the variable does not apply to the model
// (req->value "N/A", nothing sent); else 0.
TOLMIRA_API int SetSNMPValue(SNMPRequest* req, const char* value, InitStruct* init, ErrorStruct* err);

}  // extern "C"

// The OID text of an OID name for a model, through the current
// configuration path: a dotted OID, "N/A", or the missing-value sentinel.
std::string ResolveOidName(std::string_view name, std::string_view model);

// The GET and SET of the exports without setting the configuration path,
// for operations that make several exchanges under one export.
int SnmpGet(SNMPRequest* req, int instance, InitStruct* init, ErrorStruct* err);
int SnmpSet(SNMPRequest* req, const char* value, InitStruct* init, ErrorStruct* err);
