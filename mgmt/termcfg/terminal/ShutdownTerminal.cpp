// Reboot, factory reset or shutdown of the terminal.
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"

extern "C" int ShutdownTerminal(MacIpEntry* unit, InitStruct* init, const ShutdownMode* mode, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || mode == nullptr) return 0;
  TerminalRequest request(unit, init, err);
  // Nothing is sent unless the trap server entry is set first.
  if (request.SetTrapServerFirst("ShutDownTerminal") == 0) return 0;
  if (mode->reboot == 1) return request.Set("EntOidRebootRequest", "1");
  if (mode->factoryReset == 1) return request.Set("EntOidResetFactoryDefault", "1");
  // Every other case writes "2" to the reboot variable, so a flag of 2 or -1 also leads here.
  return request.Set("EntOidRebootRequest", "2");
}
