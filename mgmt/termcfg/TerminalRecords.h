#pragma once
// The records through which callers hand a terminal's identity, network
// settings and shutdown choice to the terminal-configuration library. Text
// fields are 8-bit and terminated; widths count the terminator.
#include <cstdint>

// The terminal's identity.
struct TerminalConfig {
  char name[65];       // computer name
  char location[129];  // SNMP location
  char contact[129];   // SNMP contact
  char custom1[129];
  char custom2[129];
  char custom3[129];
};

// The terminal's network settings. Addresses are dotted-quad texts.
struct NetworkConfig {
  std::int32_t dhcp;  // 1: the address comes from DHCP; 0: static
  char ipAddress[16];
  char subnetMask[16];
  char gateway[16];
  std::int32_t dnsEnable;  // 1: DNS in use
  char domain[17];         // default domain
  char dnsPrimary[16];
  char dnsSecondary[16];
  std::int32_t winsEnable;  // 1: WINS in use
  char winsPrimary[16];
  char winsSecondary[16];
  char speed[129];  // network speed index, "0" to "4"
};

// The first flag in this order that is exactly 1 chooses the action; with
// none set the terminal shuts down.
struct ShutdownMode {
  std::int32_t reboot;
  std::int32_t factoryReset;
  std::int32_t shutdown;
};
