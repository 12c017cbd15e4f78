#pragma once
// The two services of the program, run by the service dispatcher in one
// process: MGT_TrapSvc, which receives the terminals' traps, and
// MGT_RPCSvc, which serves the management library and runs discoveries.
#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr const wchar_t* kTrapServiceName = L"MGT_TrapSvc";
inline constexpr const wchar_t* kRpcServiceName = L"MGT_RPCSvc";

// The trap service: "-log" among its arguments (any case) switches the
// management file logging on for the whole process; other arguments are
// ignored. It starts the trap listener and runs until its stop; the
// listener goes on after the stop, until the program ends.
void TrapSvcMain(const std::vector<std::wstring>& arguments);
void TrapSvcCtrlHandler(DWORD control);

// The RPC service: clears the stored parameters, then serves MGTRpc until
// it is stopped (by its stop control or StopServer_RPC); a discovery still
// running then ends too.
void RpcSvcMain(const std::vector<std::wstring>& arguments);
void RpcSvcCtrlHandler(DWORD control);
