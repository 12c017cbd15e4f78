#pragma once
// The connection to the software repository named in the parameters.
#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "platform/base/export.h"

extern "C" {

// 1 when the repository folder of init is local, or its share is (or
// already was) connected with init's repository account (the password in
// clear); else 0 with err set to type 0 and the platform's code.
TOLMIRA_API int ConnectSWRepository(InitStruct* init, ErrorStruct* err);

}  // extern "C"
