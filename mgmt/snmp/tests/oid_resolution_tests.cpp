// OID names to numeric OIDs through MGT.INI.
#include <gtest/gtest.h>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/snmp/OidResolution.h"
#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "testing/snmp/cobbrel_fixture.h"

namespace cobbrel_testing {
namespace {

// The fixture writes an MGT.INI to the repository and only then calls UseMgtIni with init_. Keys
// in [OID] hold a dotted OID, PRODUCTSPECIFIC, N/A, a relative OID without the leading dot, or
// NoneNoneNone. [KLX4100] gives the model's own values for two of the PRODUCTSPECIFIC keys.
// [SysObjID] gives the KLX4100 enterprise prefix.
class OidResolution : public CobbrelTest {
 protected:
  OidResolution() {
    WriteRepositoryFile("MGT.INI",
                        "[OID]\r\n"
                        "OidMacAdr=.1.3.6.1.2.1.2.2.1.6\r\n"
                        "EntOidBuildNum=.1.1.0\r\n"
                        "EntOidTrapServer5=PRODUCTSPECIFIC\r\n"
                        "EntOidZQMessage=PRODUCTSPECIFIC\r\n"
                        "EntOidGone=N/A\r\n"
                        "Relative=1.3.6.1.2.1.1.5.0\r\n"
                        "Missing=NoneNoneNone\r\n"
                        "[KLX4100]\r\n"
                        "EntOidTrapServer5=.2.8.0\r\n"
                        "EntOidZQMessage=N/A\r\n"
                        "[SysObjID]\r\n"
                        "KLX4100=.1.3.6.1.4.1.32473.1.1.1\r\n");
    UseMgtIni(&init_);
  }
};

// A PRODUCTSPECIFIC key takes its value from the model's section. For example, EntOidTrapServer5
// with KLX4100 gives .2.8.0. KLX6100 has no section, so the same key gives kMissingValue. The same
// happens for a key set to NoneNoneNone and for an absent key. N/A and the relative OID come back
// exactly as written.
TEST_F(OidResolution, NamesOfTheOidSectionAndTheModelSection) {
  struct Case {
    const char* name;
    const char* model;
    std::string expected;
  };
  const Case cases[] = {
      {"OidMacAdr", "KLX4100", ".1.3.6.1.2.1.2.2.1.6"},
      {"EntOidBuildNum", "KLX4100", ".1.1.0"},
      {"EntOidTrapServer5", "KLX4100", ".2.8.0"},
      {"EntOidTrapServer5", "KLX6100", std::string(kMissingValue)},
      {"EntOidZQMessage", "KLX4100", "N/A"},
      {"EntOidGone", "KLX4100", "N/A"},
      {"Relative", "KLX4100", "1.3.6.1.2.1.1.5.0"},
      {"Missing", "KLX4100", std::string(kMissingValue)},
      {"NotThere", "KLX4100", std::string(kMissingValue)},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveOidName(c.name, c.model), c.expected) << c.name << " " << c.model;
}

// Enterprise names are prefixed with the model's SysObjID. For example, EntOidTrapServer5 resolves
// to .2.8.0, which becomes .1.3.6.1.4.1.32473.1.1.1 + .2.8.0. A nonzero instance is appended as a
// last component: instance 3 turns .1.3.6.1.2.1.2.2.1.6 into .1.3.6.1.2.1.2.2.1.6.3, while
// instance 0 adds nothing. A model without a SysObjID gives Missing. The lower-case entOidBuildNum
// still finds its key but gets no prefix. SetOidText rejects a literal OID as Missing.
TEST_F(OidResolution, GetAndSetOids) {
  using Kind = OidText::Kind;
  struct Case {
    const char* what;
    OidText oid;
    Kind kind;
    const char* text;
  };
  const Case cases[] = {
      {"literal OID", GetOidText(".1.3.6.1.2.1.2.1.0", "KLX4100", 0), Kind::Resolved, ".1.3.6.1.2.1.2.1.0"},
      {"literal OID, no model", GetOidText(".1.3.6.1.2.1.2.2.1.3", "", 2), Kind::Resolved, ".1.3.6.1.2.1.2.2.1.3.2"},
      {"name with instance", GetOidText("OidMacAdr", "KLX4100", 3), Kind::Resolved, ".1.3.6.1.2.1.2.2.1.6.3"},
      {"enterprise name", GetOidText("EntOidBuildNum", "KLX4100", 0), Kind::Resolved,
       ".1.3.6.1.4.1.32473.1.1.1.1.1.0"},
      {"model's own OID", GetOidText("EntOidTrapServer5", "KLX4100", 0), Kind::Resolved,
       ".1.3.6.1.4.1.32473.1.1.1.2.8.0"},
      {"no prefix for the model", GetOidText("EntOidBuildNum", "ZR5500", 0), Kind::Missing, ""},
      {"no key in the model's section", GetOidText("EntOidTrapServer5", "KLX6100", 0), Kind::Missing, ""},
      {"not applicable", GetOidText("EntOidZQMessage", "KLX4100", 1), Kind::NotApplicable, ""},
      {"prefix compared with case", GetOidText("entOidBuildNum", "KLX4100", 0), Kind::Resolved, ".1.1.0"},
      {"set of a name", SetOidText("EntOidTrapServer5", "KLX4100"), Kind::Resolved,
       ".1.3.6.1.4.1.32473.1.1.1.2.8.0"},
      {"set of a literal OID", SetOidText(".1.3.6.1.2.1.1.4.0", "KLX4100"), Kind::Missing, ""},
  };
  // Each row checks both the kind and the text; `what` names the failing row in the message.
  for (const Case& c : cases) {
    EXPECT_EQ(c.oid.kind, c.kind) << c.what;
    EXPECT_EQ(c.oid.text, c.text) << c.what;
  }
}

}  // namespace
}  // namespace cobbrel_testing
