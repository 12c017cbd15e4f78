#pragma once
// A small snap-in that the console tests load by class id: a static node
// with two folders, "Machines" (a list of machines with two columns, a
// menu command that adds one, a result-item command, a toolbar button, the
// delete verb, machines that paste onto the other folder, a properties
// page for each machine) and "Status" (a web page instead of a list); the
// refresh verb answers with a message naming its item.
#include "platform/com/guid.h"

constexpr CLSID CLSID_SampleSnapin = tolmira::com::make_guid("{6F0C2B1A-4D3E-4A59-9B7C-1E2D3F405162}");

// Menu and toolbar commands of the sample.
constexpr long kCommandNewMachine = 100;
constexpr long kCommandPing = 200;
constexpr int kButtonRefresh = 300;

// Clipboard format through which the sample finds its node in a data object.
constexpr const wchar_t* kSampleNodeFormat = L"SAMPLE_NODE_POINTER";
