// reg add KEY [/v NAME] [/t REG_SZ|REG_DWORD] [/d DATA] [/f]
// reg query KEY [/v NAME]
// Writes and reads values of the registry under $TOLMIRA_ROOT, for scripts.
// KEY starts with its root: HKLM (HKEY_LOCAL_MACHINE), HKCU
// (HKEY_CURRENT_USER) or HKCR (HKEY_CLASSES_ROOT). `add` without /v only
// creates the key; an existing value is replaced only with /f. Exit status 0
// on success, 1 when the registry refused or the key or value is missing (or
// exists, for add without /f), 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/reg/reg_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string output;
  std::string error;
  const int status = tolmira::reg::run(args, output, error);
  std::fputs(output.c_str(), stdout);
  std::fputs(error.c_str(), stderr);
  return status;
}
