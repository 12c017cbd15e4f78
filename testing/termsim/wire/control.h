#pragma once
// The simulator's control commands, one per line, as tests send them on its
// standard input. Each reply is one line beginning with "ok" or "error".
//
//   counters ADDR | counters *          the unit's counters, or the totals;
//                                       bad_community counts requests of a
//                                       community the unit does not answer
//   fault ADDR none                     clear the unit's faults
//   fault ADDR silent [SCOPE] [under=OID]
//   fault ADDR status N [SCOPE] [under=OID]
//   fault ADDR wrongtype TYPE [SCOPE] [under=OID]
//   fault ADDR xfer-error N             transfers end with trap 6/6 and code N
//   fault ADDR keep-addons              add-ons asked to be removed stay installed
//                                       (the unit still restarts)
//   value ADDR OID                      the variable's value as text
//   put ADDR OID TEXT                   set a variable (keeping its type)
//   trap ADDR GENERIC SPECIFIC [INT...] send a trap now
//   power ADDR off|on                   shut down; or start as if woken
//
// OID: an MGT.INI name resolved for the unit's model, or a dotted OID.
// SCOPE: get, set or any (default). TYPE: integer, octets, oid, ipaddress,
// counter, gauge, timeticks or null.
#include <string>
#include <string_view>

#include "testing/termsim/simulator.h"

namespace tolmira::termsim {

std::string run_control(Simulator& simulator, std::string_view line);

// A value as the control replies show it: text for printable octets, else
// hexadecimal digits; numbers in decimal; OIDs dotted with a leading dot.
std::string value_text(const snmp::Value& value);

}  // namespace tolmira::termsim
