// The service host program "Tolmira Services" (file tolmira_services).
#include <cstdlib>
#include <string>

#include "services/host/launcher_app.h"

int main(int argc, char** argv) {
  // Without a desktop (as under the service manager) the window runs on
  // the offscreen platform.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  CLauncherApp application(LinkedServiceEntries());
  application.InitInstance(CommandLineArguments(argc, argv));
  return 0;
}
