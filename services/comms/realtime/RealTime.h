#pragma once
// The real-time command loop of com_service and the actions it carries out.
#include <memory>

#include "platform/window/window.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/remote/pv_ip_obj.h"

// The connection of the service: its record and the description that its
// log lines name ("%s database located at %s").
struct ServiceConnection {
  tag_DBINFO record;
  std::wstring description;
};

// Polls RTPEND until the real-time stop flag is set, carrying out each
// command; `db` is the open handle of start-up, renewed every 100 passes and
// left open (or 0) at the end. 0, or 20 when the database cannot be reopened.
unsigned int RunRealTimeLoop(tolmira::window::HWND host, const ServiceConnection& connection, long& db);

// Carries out one command taken from RTPEND. An action on a client leaves
// its remote object in `object`, which lives until the next pass.
void CarryOutCommand(long db, const tag_RTPENDINFO& command, std::unique_ptr<PV_IP_Obj>& object);

// The action on the client named by CLMACADD (anything but a service-wide
// action).
void CarryOutClientAction(long db, const tag_RTPENDINFO& command, std::unique_ptr<PV_IP_Obj>& object);

// Wakes the client by Wake-on-LAN and rediscovery: 0 when it answered.
int WakeClient(const wchar_t* mac);
// Wakes, finds, connects to and reboots an agent client; each failure logged.
void RebootClient(PV_IP_Obj& object, const wchar_t* mac);

// The threads of WakeOnLAN actions still to be reaped: ReapWakeThreads
// forgets those that have ended (each given `waitMs`); EndWakeThreads gives
// each 15000 ms and leaves the rest running, detached.
void StartWakeClientThread(const wchar_t* mac);
void ReapWakeThreads(unsigned waitMs);
void EndWakeThreads();
