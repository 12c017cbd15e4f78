#pragma once
// The client script language: the [Script] section of a real-time script
// (.scr) or a software package (.tsp), one two-letter command per line with
// double-quoted arguments.
//
// Entry points (virtual members of PV_IP_Obj, declared in pv_ip_obj.h):
//   PV_IP_Obj::PivoExecScript(mac, scriptPath, skipQueries, message,
//                             messageSize, broadcastList, client)
//     finds and connects the terminal (through discovery and Wake-on-LAN when
//     the client record's address does not answer), runs the lines with
//     ExecScriptLines and disconnects. A PV_MGT_Obj (pv_mgt_obj.h) overrides
//     it and hands each line to the management library instead.
//   PV_IP_Obj::ExecScriptLines(scriptPath, skipQueries, message, messageSize)
//     runs the lines on the connected terminal.
// Both return one of the results below and leave a message of at most
// messageSize characters (terminator included) in `message`; a failing line's
// message begins with kScriptLinePrefix. A failing line is not logged here:
// the caller logs the message.

#include <chrono>

// How long PV_IP_Obj::ConnectByDiscovery gives a terminal it woke to boot
// before it searches again, and a setter so that a test of a terminal that
// is off does not wait minutes for it.
inline constexpr std::chrono::milliseconds kWakeBootWait{300000};
void SetWakeBootWait(std::chrono::milliseconds wait);

// Results of a script run.
inline constexpr int kScriptSucceeded = 0;
inline constexpr int kScriptFailed = 1;
// The user postponed the update for 5 minutes (QU).
inline constexpr int kScriptPostponedFiveMinutes = 2;
// The user postponed the update until the next logon (QU).
inline constexpr int kScriptPostponedToLogon = 3;
// The double quotes of a line are unbalanced.
inline constexpr int kScriptBadQuotes = 10;

// The start of every line's failure message: "On script Line " (the number
// follows after one more blank).
inline constexpr const wchar_t* kScriptLinePrefix = L"On script Line ";

// Messages of whole-script outcomes.
inline constexpr const wchar_t* kScriptBadQuotesMessage = L"Invalid set of Arguments For Script - Check Script";
inline constexpr const wchar_t* kScriptNoCommandsMessage = L"No script commands to process";
inline constexpr const wchar_t* kScriptUnreadableMessage = L"Could not open script file";
inline constexpr const wchar_t* kScriptShutdownMessage = L"Service shutdown while processing script";
inline constexpr const wchar_t* kScriptNotReachedMessage = L"Unable To Discover\\Wake Client";
inline constexpr const wchar_t* kScriptPostponedFiveMinutesText = L"User postponed distribution for 5 minutes";
inline constexpr const wchar_t* kScriptPostponedToLogonText = L"User postponed distribution until next logon";
