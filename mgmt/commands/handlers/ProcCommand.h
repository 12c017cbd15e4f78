#pragma once
// The command processor: finds the handler of a command's two-letter code
// (letter case ignored) and runs it.
#include "mgmt/commands/MGTRecords.h"

// Clears err, then returns the handler's result; an unknown code gives 0
// with type 1, code 1000 and the command described in the text.
int RunProcCommand(const char* macText, CommandStruct* cmd, ErrorStruct* err);
