#pragma once
// The SNMP Management API of the platform layer: OIDs and values, sessions
// and requests, trap reception.
#include "platform/snmp/asn_types.h"
#include "platform/snmp/mgmt_api.h"
#include "platform/snmp/trap.h"
#include "platform/snmp/trap_listener.h"
