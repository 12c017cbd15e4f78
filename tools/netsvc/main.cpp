// netsvc SERVICE \\MACHINE /stop|/start
// Stops or starts an installed service of this machine (the records under
// $TOLMIRA_ROOT), waiting until it has stopped or runs. Any other machine
// is refused. Exit status 0 on success, 1 when refused or the service did
// not change, 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/netsvc/netsvc_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string output;
  std::string error;
  const int status = tolmira::netsvc::run(args, output, error);
  std::fputs(output.c_str(), stdout);
  std::fputs(error.c_str(), stderr);
  return status;
}
