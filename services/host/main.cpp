// The service host program "Tolmira Services". Its file is named
// tolmira_services: no space, and no "-s" or "-u" in it, since the command
// line is searched for those as a whole, program path included.
#include <cstdlib>
#include <string>

#include "platform/text/text.h"
#include "services/host/launcher_app.h"

int main(int argc, char** argv) {
  // Without a desktop (as under the service manager) the window runs on
  // the offscreen platform.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  std::string commandLine;
  for (int index = 0; index < argc; ++index) {
    commandLine += (index == 0 ? "" : " ") + std::string(argv[index]);
  }
  CLauncherApp application(LinkedServiceEntries());
  application.InitInstance(tolmira::text::widen(commandLine));
  return 0;
}
