#pragma once
// The client-communications service's layer over the management library
// (terminals whose CLIENTS row has MGMTTYPE "MGT"): whether it is used
// (registry value UseMGT), its initialisation, the PreInit.Txt and
// Exclusion.Txt files of the master share, its discovery, the client
// information of one terminal and the two-letter commands of the real-time
// actions. Runs on the com_service thread.
#include <string>

#include "services/dbif/VoskRecords.h"

// Whether the management library is to be used. enable false switches it off
// until a call with reread true, which reads UseMGT again (and writes it
// back, 0 when it was missing).
bool CheckUseMGT(bool enable, bool reread);

// Writes PreInit.Txt on the master share with every MGT client ("MAC : IP"
// lines); no MGT client leaves an existing file alone. False when the file
// cannot be written.
bool WritePreInitFile(long db);

// Initialises the management library with the run-time parameters and the
// address lists (selectedips.txt, else the subnet list) when UseMGT allows.
bool RefreshParameters(long db);

// start true: starts the library's discovery (arg2 beginning with '0' walks
// ranges, anything else broadcasts); start false: collects what it found.
void DiscoverClients_MGT(long db, const wchar_t* arg2, bool newOnly, bool start);

// Stores a client record that the library found.
bool UpdateMgtClient(long db, tag_CLIENTINFO& record);

// Reads the client information of one MGT terminal into its CLIENTS row.
bool GetMgtClientInfo(long db, const wchar_t* mac, const wchar_t* ip);

// Sends the two-letter command (ARG1 to ARG3 of the row as its parameters)
// to the client of the row; ProcCommand's result, 0 when it failed.
int SendMgtCommand(const wchar_t* code, const tag_RTPENDINFO& row);

// SendMgtCommand with "WL"; returns 0.
int WakeMgtClient(const tag_RTPENDINFO& row);

// Tells the library the terminal family of the client as its row names it
// (the OS that discovery stored), so that the library asks the terminal in
// its own family first though this process has not asked it before.
void KnowMgtClient(const tag_CLIENTINFO& client);

// Hands the subnets of table SUBNET and the ranges of ipranges.txt to the
// library; true when it took them.
bool SetKnownNetworks(long db);

// Starts a broadcast discovery of the library on the subnet of one client;
// the library's result.
int DiscoverOnClientSubnet(long db, const wchar_t* mac);
