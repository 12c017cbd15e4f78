#pragma once
// The handlers of the command processor, one per two-letter command. Each
// takes the terminal's MAC text (12 hexadecimal digits; not read by DS, DX
// and LP), the command and the caller's error record, and returns 1 for
// success and 0 for failure unless its description says otherwise.
#include <optional>

#include "mgmt/commands/handlers/CommandParameters.h"
#include "mgmt/commands/MGTRecords.h"
#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"

using CommandHandler = int (*)(const char* macText, CommandStruct* cmd, ErrorStruct* err);

// Discovery, wake, message, pause and logging.
int DSProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int WLProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int LUProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int LPProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int DXProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);

// Checks of the operating system, build number and memory.
int COProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int CIProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int CRProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);

// Reboot and shut-down.
int RBProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int SDProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);

// Identity fields and network configuration.
int SCProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int SNProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);

// File transfers through an FTP server.
int SFProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int GFProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);

// Factory reset and add-ons.
int DFProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int CVProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);
int AOProc(const char* macText, CommandStruct* cmd, ErrorStruct* err);

// What the check and settings commands have before they act: their
// parameters, the service's parameters and the unit, ready at its address.
struct PreparedCommand {
  CommandParameters params;
  InitCopy init;
  MacIpEntry unit{};
};

// Splits the parameters (at least minParameters, else 1200 with
// shortText), fetches the parameters from the service, reads the MAC and
// makes the unit ready: none, err set, when a step fails.
std::optional<PreparedCommand> PrepareCommand(const char* macText, CommandStruct* cmd, std::size_t minParameters,
                                              const char* shortText, ErrorStruct* err);

// Reports a command's own failure (type 1) with one text for record and log.
int CommandFailure(ErrorStruct* err, int code, const char* text);
