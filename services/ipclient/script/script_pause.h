#pragma once
// A script that restarts its terminal and goes on afterwards: an RB line
// followed by a PS line. Before the restart the server leaves a pause file
// on the terminal naming itself and the waiting worker thread, and installs
// the end-pause program Holdvane to run once at the next logon. The PS line
// then disconnects and waits; Holdvane reports to the end-pause listener
// (holdvane_listener.h), which hands its packet to the waiting PV_IP_Obj.
//
// The script interpreter calls, on the connected PV_IP_Obj:
//   - PV_IP_Obj::WritePauseIni when the next line is PS;
//   - PV_IP_Obj::DeletePauseIni when a line fails before a PS line;
//   - PV_IP_Obj::SetupHoldvane for an RB line whose next line is PS (the
//     reboot request announces the pause only when it returned 0);
//   - PV_IP_Obj::PivoPauseScript for the PS line, then reconnects by
//     discovery when it returned PAUSE_SCRIPT_OK.
// Those members are declared in pv_ip_obj.h and defined in
// pv_ip_obj_pause.cpp; their results are here.

#include <cstdint>

// PV_IP_Obj::PivoPauseScript(long seconds, wchar_t* message, long messageSize):
// `message` receives at most `messageSize` characters (terminator included).
inline constexpr int PAUSE_SCRIPT_OK = 0;              // the terminal reported success
inline constexpr int PAUSE_SCRIPT_FAILED = -1;         // message: one of the texts below
inline constexpr int PAUSE_SCRIPT_CLIENT_ERROR = -2;   // message: the terminal's status text
inline constexpr const wchar_t* kPauseNotConnectedText = L"Client was not connected";
inline constexpr const wchar_t* kPauseNeverGotResponseText = L"Never got Holdvane response from client";
inline constexpr const wchar_t* kPauseStateErrorText = L"State management error";
inline constexpr const wchar_t* kPauseShutdownText = L"Shutdown received before client responded";

// PV_IP_Obj::WaitHoldvane(int seconds). A wait that ends while the listener
// copies a report lets the copy finish, so the state is always reset.
inline constexpr int WAIT_HOLDVANE_ARRIVED = 0;
inline constexpr int WAIT_HOLDVANE_TIMED_OUT = 1;
inline constexpr int WAIT_HOLDVANE_NOT_IDLE = 2;
inline constexpr int WAIT_HOLDVANE_SHUTDOWN = 3;

// PV_IP_Obj::WritePauseIni() and DeletePauseIni(): 0, or -1 when not
// connected (or, writing, without a client record).
// PV_IP_Obj::SetupHoldvane():
inline constexpr int SETUP_HOLDVANE_OK = 0;
inline constexpr int SETUP_HOLDVANE_NOT_CONNECTED = -1;
inline constexpr int SETUP_HOLDVANE_NO_PROGRAM = -2;       // no end-pause program for this OS kind
inline constexpr int SETUP_HOLDVANE_NO_AGENT_FOLDER = -3;  // the agent's program path has no folder
inline constexpr int SETUP_HOLDVANE_SEND_FAILED = -4;
inline constexpr int SETUP_HOLDVANE_RUN_ONCE_FAILED = -5;
inline constexpr int SETUP_HOLDVANE_PAUSE_INI_FAILED = -6;

// The pause file on a terminal of OS kind `osKind`: "C:\pause.ini" for
// Windows kinds, "/pause.ini" for kind 3, "/etc/pause.ini" for kinds 11 to 15.
const wchar_t* PauseIniPath(std::int32_t osKind);

// Its section and keys.
inline constexpr const wchar_t* kPauseServerSection = L"SERVER";
inline constexpr const wchar_t* kPauseAddressKey = L"IPADDRESS";
inline constexpr const wchar_t* kPauseThreadKey = L"PID";
inline constexpr const wchar_t* kPauseIntervalKey = L"PKTINT";
inline constexpr const wchar_t* kPauseAttemptsKey = L"PKTRTY";
inline constexpr const wchar_t* kPauseStatusSection = L"STATUS";
inline constexpr const wchar_t* kPauseErrorTypeKey = L"ERRORTYPE";
inline constexpr const wchar_t* kPauseErrorMessageKey = L"ERRMSG";
// What the server writes for the seconds between Holdvane's connection
// attempts and their number.
inline constexpr const wchar_t* kPauseIntervalValue = L"10";
inline constexpr const wchar_t* kPauseAttemptsValue = L"6";
