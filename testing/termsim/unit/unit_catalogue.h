#pragma once
// The private variables of a simulated terminal: the MGT.INI names it
// answers, their types, whether they can be set, and their factory values.
#include <string>
#include <vector>

#include "platform/snmp/asn_types.h"
#include "testing/termsim/unit/unit.h"

namespace tolmira::termsim {

struct NamedVariable {
  std::string name;
  snmp::Value initial;
  bool writable = false;
};

std::vector<NamedVariable> private_variables(const UnitSetup& setup);

}  // namespace tolmira::termsim
