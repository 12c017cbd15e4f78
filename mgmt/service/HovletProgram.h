#pragma once
// The management service program: both services in one process, sharing
// the address table and the trap store, which live from the program's
// start to its end.
//
//   Hovlet [ARGUMENT...]         the services under the service dispatcher,
//                                the arguments given to MGT_TrapSvc ("-log",
//                                "-skip"); SIGTERM or SIGINT stops both
//   Hovlet -debug [ARGUMENT...]  the trap listener and the RPC server
//                                without the dispatcher, until SIGTERM or
//                                SIGINT
// "-debug" may stand anywhere and is compared without regard to case.
#include <string>
#include <vector>

// The program, given its arguments (without its name): its exit code.
int HovletMain(const std::vector<std::string>& arguments);
