#pragma once
// The repository's list of known terminals, PreInit.Txt: one "MAC:IP" or
// "MAC,IP" pair per line, written by the client-communications service.

// Enters every pair of PreInit.Txt whose MAC is not in the address table
// yet, after connecting the repository share; the management service does
// this whenever parameters are stored. Its traces go to the debugger
// output, each beginning with the routine's name and source position.
void PreloadThePreInitLoadFile();
