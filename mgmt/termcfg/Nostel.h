#pragma once
// Nostel, the terminal-configuration library of the SNMP-managed terminals:
// each export configures or queries one terminal through Cobbrel's SNMP
// operations, or wakes it with the Wake-on-LAN magic packet.
//
// The terminal exports take the unit, the caller's working parameters and,
// last, the error record; they return 1 for success and 0 for failure (the
// error record then filled through SetError) unless said otherwise. The
// library keeps no state between calls: calls for different terminals may
// run on different threads.
#include <cstddef>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "mgmt/termcfg/ClientInfoA.h"
#include "mgmt/termcfg/TerminalRecords.h"
#include "platform/base/export.h"

// The size of the callers' output texts (build, add-on version, add-on
// list), terminator included: a longer answer is cut to fit.
inline constexpr std::size_t kNostelTextOutputSize = 1024;
// The size of each output of getfilename, terminator included.
inline constexpr std::size_t kNostelPathOutputSize = 260;
// The INI file name of GetAddOns that asks for the list only.
inline constexpr const char* kAddOnListOnly = "xxxGetxxxListxxxOnlyxxx";

extern "C" {

// Shows a message on the terminal, headed by the sender ("From user@computer
// >>> ", or "From ADMIN >>> " when those cannot be read) and cut to 254
// characters. 2001 for an empty text.
TOLMIRA_API int SendMessageTerminal(MacIpEntry* unit, InitStruct* init, const char* text, ErrorStruct* err);

// Sets name (unless blank), location, contact and the three custom fields.
TOLMIRA_API int SetTerminalConfig(MacIpEntry* unit, InitStruct* init, const TerminalConfig* config, ErrorStruct* err);
// Reads the identity; the name is upper-cased and cut before the terminal's
// domain when the terminal has a domain. Fields read before a failure stay.
TOLMIRA_API int GetTerminalConfig(MacIpEntry* unit, InitStruct* init, TerminalConfig* config, ErrorStruct* err);

// Sets the network settings. DNS (WINS) is switched off, and the caller's
// dnsEnable (winsEnable) cleared, when none of its texts is given.
TOLMIRA_API int SetNetworkConfig(MacIpEntry* unit, InitStruct* init, NetworkConfig* config, ErrorStruct* err);
// Reads the network settings (not the address); the result is that of the
// last query, the network speed.
TOLMIRA_API int GetNetworkConfig(MacIpEntry* unit, InitStruct* init, NetworkConfig* config, ErrorStruct* err);

// Reboots, resets to factory defaults or shuts down the terminal.
TOLMIRA_API int ShutdownTerminal(MacIpEntry* unit, InitStruct* init, const ShutdownMode* mode, ErrorStruct* err);

// File transfers, programmed in the terminal's transfer table: the
// configuration from the terminal (2019), the configuration to it, added to
// or replacing its own by xfer->append (2024), and firmware to it (2023).
TOLMIRA_API int UploadConfig(MacIpEntry* unit, InitStruct* init, XferStruct* xfer, ErrorStruct* err);
TOLMIRA_API int DownloadConfig(MacIpEntry* unit, InitStruct* init, XferStruct* xfer, ErrorStruct* err);
TOLMIRA_API int DownloadFirmware(MacIpEntry* unit, InitStruct* init, XferStruct* xfer, ErrorStruct* err);

// The terminal's build text into out (kNostelTextOutputSize characters).
TOLMIRA_API int GetBuildInfo(MacIpEntry* unit, InitStruct* init, char* out, ErrorStruct* err);

// The memory size in megabytes (0 first); 1 when it is not 0. The Ex forms
// take the build text from the caller and read it themselves when it is
// null or empty.
TOLMIRA_API int GetMemoryConfig(MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err);
TOLMIRA_API int GetMemoryConfigEx(MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err,
                                  const char* build);
// The flash size (0 first; not read before build 426); 1 when it is not 0.
TOLMIRA_API int GetFlashConfig(MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err);
TOLMIRA_API int GetFlashConfigEx(MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err,
                                 const char* build);

// The build of an installed add-on into out (kNostelTextOutputSize
// characters). 1216 without a name, 2002 for a name that is no plain key
// name (a line break, "..", "\" or "/").
TOLMIRA_API int GetAddonVersion(MacIpEntry* unit, InitStruct* init, const char* addOn, char* out, ErrorStruct* err);
// Has the terminal remove an add-on and reboot; the name is checked as by
// GetAddonVersion.
TOLMIRA_API int DeleteAddOn(MacIpEntry* unit, InitStruct* init, const char* addOn, ErrorStruct* err);
// The terminal's add-on list into out (kNostelTextOutputSize characters).
// Unless iniFile is kAddOnListOnly, the list is also written under [AddOn],
// keyed by the terminal's MAC, into iniFile, a name of the form
// "folder\file" inside the repository: 1214 without the folder, 2003 for a
// name that could leave the repository, 2004 for a list unfit for the file,
// 1213 when the folder or the file cannot be written.
TOLMIRA_API int GetAddOns(MacIpEntry* unit, InitStruct* init, char* out, const char* iniFile, ErrorStruct* err);

// Fills the client record from the terminal, field by field, without
// clearing it first: 1 when every step succeeded, 5 when the record is only
// partly filled.
TOLMIRA_API int GetClientInfo(MacIpEntry* unit, InitStruct* init, tag_CLIENTINFOA* info, ErrorStruct* err);

// 1 when a file or folder matches the path (wildcards allowed), else 0.
TOLMIRA_API int PathStatus(const char* path);
// Splits a full path: name receives file name and extension, dir receives
// drive and folder (with its closing separator); an output whose part is
// empty is left untouched. Each output holds kNostelPathOutputSize
// characters. 1 when the name output is not empty.
TOLMIRA_API int getfilename(const char* path, char* name, char* dir);

// Wakes the terminal: the magic packet three times to each known subnet of
// init, three times to the unit's own address, once to 255.255.255.255 when
// a subnet was used, then over the address ranges of init. The port is
// MGT.INI [PORTS] WOLPORT, else 2344. 1 when every packet was sent; else 0
// with a socket error (type 2).
TOLMIRA_API int WakeOnLAN(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);
// Sends the magic packet to every address of init's ranges, skipping those
// the system rejects as unavailable.
TOLMIRA_API int WakeOnLANRngWalk(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);

}  // extern "C"
