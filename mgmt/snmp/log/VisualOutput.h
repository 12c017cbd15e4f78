#pragma once
// Delivery of texts to the visual output's callback.
#include "mgmt/snmp/log/ManagementLog.h"

// The whole output mode, read at once.
VisualDebugInfo CurrentVisualDebug();

// Passes one text to the callback as VisualText forms it.
void SendToVisual(const VisualDebugInfo& mode, const char* text);

// Passes a text to the callback unchanged.
void SendRawToVisual(const VisualDebugInfo& mode, const char* text);

// Sends the time line of `tag` ("ERROR", "DEBUG") for the current time.
void SendTimeLineToVisual(const VisualDebugInfo& mode, const char* tag);
