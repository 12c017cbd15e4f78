// A service program for the tests of starting and stopping: runs the test
// service named by its argument under a dispatcher until it is stopped.
#include "platform/service/tests/test_service.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::fprintf(stderr, "service %s starting\n", argv[1]);
  tolmira::service::test::TestService service(argv[1], tolmira::service::SERVICE_ACCEPT_STOP, -1);
  return tolmira::service::StartServiceCtrlDispatcher({service.entry()}) == ERROR_SUCCESS ? 0 : 1;
}
