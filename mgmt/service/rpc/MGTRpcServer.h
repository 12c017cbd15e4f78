#pragma once
// The service's end of MGTRpc: its endpoint \pipe\Hovlet with at most 20
// calls at once, and the interface with the service's manager routines.
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "platform/rpc/server.h"

// The interface's registration: each request decoded, its manager called,
// the reply encoded. A request that does not decode is refused with
// RPC_X_BAD_STUB_DATA before any manager runs.
tolmira::rpc::InterfaceRegistration MGTRpcRegistration(MGTRpcManagers managers);

// The named-pipe endpoint with kMGTRpcMaxCalls calls.
RPC_STATUS UseMGTRpcEndpoint(tolmira::rpc::Server& server);
RPC_STATUS RegisterMGTRpc(tolmira::rpc::Server& server, MGTRpcManagers managers);
// Serves with at least 1 and at most kMGTRpcMaxCalls calls at once until
// listening is stopped.
RPC_STATUS ListenMGTRpc(tolmira::rpc::Server& server);
// Stops listening and unregisters the interface; the first failure's status.
RPC_STATUS StopMGTRpc(tolmira::rpc::Server& server);
