#pragma once
// The service's RPC server: MGTRpc with all the service's managers at
// \pipe\Hovlet, served on the thread that runs ServeMGTRpc.
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "platform/rpc/rpc_status.h"

// The manager routines of every operation of MGTRpc.
MGTRpcManagers HovletManagers();

// Serves until listening is stopped. A failure to create the endpoint, to
// register the interface or to listen is written to the standard output
// (as the RPC service's message) and ends the program with -1.
void ServeMGTRpc();

// Stops listening and unregisters the interface of the server that
// ServeMGTRpc runs, once it listens: the status of the first step that
// failed. A stop that comes before the server is there keeps it from
// listening; a second stop is success.
RPC_STATUS StopServingMGTRpc();
