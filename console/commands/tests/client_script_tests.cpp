// The temporary script's bytes, the "SC" line and the report's lines.
#include <gtest/gtest.h>

#include "console/commands/client/ClientScript.h"

namespace quillane {
namespace {

// The expected text shows the layout: a fixed [Version] section whose RV line holds the first
// argument, an empty line, then [Script] with the lines of the second argument, each break written
// as CR LF and no break after the last line.
TEST(ClientScript, TheVersionSectionAndTheLinesWithTextModeBreaks) {
  EXPECT_EQ(ComposeTempScript(L"3.015", L"SC \"a\"\nRB"),
            "[Version]\r\nNumber=Temporary\r\nDescription=Temporary\r\nCategory=Temporary\r\nRV=3.015\r\n\r\n"
            "[Script]\r\nSC \"a\"\r\nRB");
  // A break already written with its carriage return stays one break.
  EXPECT_TRUE(ComposeTempScript(L"3.02", L"SN \"IP=1.2.3.4\" \r\nRB").ends_with("[Script]\r\nSN \"IP=1.2.3.4\" \r\nRB"));
  // 8-bit text in the system code page.
  EXPECT_TRUE(ComposeTempScript(L"3.02", L"SC \"Küche\"").ends_with("SC \"K\xC3\xBC" "che\""));
}

TEST(ClientScript, TheSetClientLineWithAndWithoutTheReboot) {
  CLIENTINFO client;
  client.CLNAME = L"TERM1";
  client.CONTACT = L"Ann";
  client.LOCATION = L"Hall";
  client.CUSTOM1 = L"c1";
  client.CUSTOM3 = L"c3";
  // The fields are quoted in order CLNAME, CONTACT, LOCATION, CUSTOM1, CUSTOM2, CUSTOM3; the unset
  // CUSTOM2 becomes "" so that CUSTOM3 keeps its place.
  EXPECT_EQ(SetClientLine(client, false), L"SC \"TERM1\" \"Ann\" \"Hall\" \"c1\" \"\" \"c3\"");
  // With true, the reboot line RB follows on a line of its own.
  const std::string script = ComposeTempScript(L"3.02", SetClientLine(client, true));
  EXPECT_TRUE(script.ends_with("[Script]\r\nSC \"TERM1\" \"Ann\" \"Hall\" \"c1\" \"\" \"c3\"\r\nRB")) << script;
}

TEST(ClientScript, ValuesThatWouldBreakTheLineDoNotFit) {
  // Spaces and the empty string fit; a lone CR or LF, a CR LF pair or a quote do not.
  const std::pair<std::wstring, bool> cases[] = {
      {L"Hall 2", true}, {L"", true}, {L"Hall\r\nRB", false}, {L"Hall\nSD", false}, {L"a\" \"b", false}, {L"x\r", false}};
  for (const auto& [location, fits] : cases) {
    CLIENTINFO client;
    client.LOCATION = location;
    EXPECT_EQ(SetClientValuesFit(client), fits) << std::string(location.begin(), location.end());
    // LOCATION is cleared so that the second check sees the value only in CUSTOM3.
    client.LOCATION.clear();
    client.CUSTOM3 = location;
    EXPECT_EQ(SetClientValuesFit(client), fits);
  }
}

TEST(ClientScript, AReportLineIsTabSeparatedWithCarriageReturnAndLineFeed) {
  // An empty field still gets its tab, so three fields give two tabs; an empty list is only the
  // line end.
  EXPECT_EQ(ReportLine({L"a", L"", L"c"}), "a\t\tc\r\n");
  EXPECT_EQ(ReportLine({}), "\r\n");
}

}  // namespace
}  // namespace quillane
