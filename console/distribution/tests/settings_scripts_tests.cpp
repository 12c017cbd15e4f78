// The lines of a temporary settings package, by settings kind and client,
// and the package names of settings-category scripts.
#include <gtest/gtest.h>

#include "console/distribution/create/PageSWDistWiz9.h"
#include "console/distribution/create/SettingsScripts.h"

namespace quillane::distribution {
namespace {

// Unit tests of the builders that turn a client's settings kind into script text: each builder
// returns the lines of the retrieval script, the lines of the restore section for the package
// script, and the files those lines store in the client's share folder. The expected strings are
// built from the same folder kFolder, so the tests pin the exact commands, quoting and order. The
// header and start-line builders, the ICA version parser and the rule for package names taken from
// script file names are checked alongside.
const std::wstring kFolder = L"\\\\srv\\rep\\7";

// Only OS and ICAVERSION are set; every other field keeps its default.
CLIENTINFO Client(const wchar_t* os, const wchar_t* ica = L"") {
  CLIENTINFO client;
  client.OS = os;
  client.ICAVERSION = ica;
  return client;
}

TEST(SettingsScripts, ICAFilesByOperatingSystemAndVersion) {
  const struct Case {
    const wchar_t* os;
    const wchar_t* version;
    std::vector<std::wstring> clientFiles;
  } cases[] = {
      {L"CE", L"", {L"c:\\windows\\appsrv.ini"}},
      {L"XP", L"4.10", {L"C:\\Program Files\\Citrix\\ICA Client\\appsrv.ini"}},
      {L"NT", L"junk", {L"C:\\Program Files\\Citrix\\ICA Client\\appsrv.ini"}},
      {L"XP",
       L"4.20.715",
       {L"c:\\winnt\\system32\\repl\\import\\application data\\icaclient\\appsrv.ini",
        L"c:\\winnt\\system32\\repl\\import\\application data\\icaclient\\pn.ini",
        L"c:\\winnt\\system32\\repl\\import\\application data\\icaclient\\wfclient.ini"}},
      {L"xp", L"4.20", {L"c:\\windows\\appsrv.ini"}},  // the OS is compared exactly
  };
  // The file list depends on OS and ICA version: CE gives c:\windows; XP at 4.10, and NT with a
  // version that does not parse, give the Citrix client folder; XP at 4.20.715 gives three files;
  // lowercase "xp" at 4.20 also gives c:\windows.
  for (const Case& c : cases) {
    const SettingsLines lines = ICASettingsLines(Client(c.os, c.version), kFolder);
    std::wstring retrieval = L"; ICA Settings\n";
    std::wstring restore = L"; ICA Settings\n";
    std::vector<std::wstring> local;
    for (const std::wstring& file : c.clientFiles) {
      // Each client file is stored in kFolder under its last path component; retrieval lines name
      // the client file first and the share copy second, restore lines name them the other way
      // round.
      const std::wstring name = file.substr(file.rfind(L'\\') + 1);
      local.push_back(kFolder + L"\\" + name);
      retrieval += L"GF \"" + file + L"\" \"" + local.back() + L"\"\n";
      restore += L"SF \"" + local.back() + L"\" \"" + file + L"\"\n";
    }
    EXPECT_EQ(lines.retrieval, retrieval) << c.os << " " << c.version;
    EXPECT_EQ(lines.restore, restore);
    EXPECT_EQ(lines.files, local);
  }
}

// RDP settings are one registry export, TSClient.reg: retrieval takes the key with GR, restore
// runs DB* on the key and then MR on the file.
TEST(SettingsScripts, RDPSettingsAreTheTerminalServerClientKey) {
  const SettingsLines lines = RDPSettingsLines(kFolder);
  const std::wstring key = L"\"HKEY_CURRENT_USER\\Software\\Microsoft\\Terminal Server Client\"";
  const std::wstring local = L"\"\\\\srv\\rep\\7\\TSClient.reg\"";
  EXPECT_EQ(lines.retrieval, L"; RDP Settings\nGR " + key + L" " + local + L" \"Default_User.000\"\n");
  EXPECT_EQ(lines.restore, L"; RDP Settings\n"
                           L"; Wipe out all current Terminal Server settings on the client\n"
                           L"; This command will time-out for Tolmira services prior to version 3.95\n"
                           L"DB* " + key + L" \"Default_User.000\"\n"
                           L"; The next command will time-out for Tolmira services prior to version 3.95\n"
                           L"MR " + local + L" \"Default_User.000\"\n");
  EXPECT_EQ(lines.files, std::vector<std::wstring>{kFolder + L"\\TSClient.reg"});
}

// An XP client stores six registry files, Network.reg first and ComputerName.reg second. The
// restore checks the adapter key with a GR into TolRegTemp.tmp and then merges five files, without
// ComputerName.reg.
TEST(SettingsScripts, NetworkSettingsAreSixKeysOrTheTcpFiles) {
  const SettingsLines registry = NetworkSettingsLines(Client(L"XP"), kFolder);
  EXPECT_EQ(registry.files.size(), 6u);
  EXPECT_EQ(registry.files.front(), kFolder + L"\\Network.reg");
  EXPECT_EQ(registry.files[1], kFolder + L"\\ComputerName.reg");
  EXPECT_NE(registry.retrieval.find(L"GR \"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\DHCP\" "
                                    L"\"\\\\srv\\rep\\7\\DHCP.reg\"\n"),
            std::wstring::npos);
  EXPECT_EQ(registry.restore,
            L"; Network Settings\n"
            L";The next line is present to ensure the target client has the proper Ethernet adapter.\n"
            L";The script will fail on that line if it does not.\n"
            L"GR \"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\NetBT\\Adapters\\E100B1\" "
            L"\"\\\\srv\\rep\\7\\TolRegTemp.tmp\"\n"
            L"MR \"\\\\srv\\rep\\7\\TcpIp.reg\"\nMR \"\\\\srv\\rep\\7\\EthernetCard.reg\"\n"
            L"MR \"\\\\srv\\rep\\7\\DHCP.reg\"\nMR \"\\\\srv\\rep\\7\\TcpIpParams.reg\"\n"
            L"MR \"\\\\srv\\rep\\7\\Network.reg\"\n");

  // For OS "WW" the network settings are the two pctcp files, fetched with GF instead of registry
  // keys.
  const SettingsLines tcp = NetworkSettingsLines(Client(L"WW"), kFolder);
  EXPECT_EQ(tcp.files, (std::vector<std::wstring>{kFolder + L"\\pctcp.ini", kFolder + L"\\modem.ini"}));
  EXPECT_EQ(tcp.retrieval, L"; Network Settings\nGF \"c:\\pctcp\\pctcp.ini\" \"\\\\srv\\rep\\7\\pctcp.ini\"\n"
                           L"GF \"c:\\pctcp\\modem.ini\" \"\\\\srv\\rep\\7\\modem.ini\"\n");
}

// Number and RV fill the header; the CU line is added only when the flag is true.
TEST(SettingsScripts, HeaderAndFirstLines) {
  EXPECT_EQ(SettingsScriptHeader(L"3", L"3.02"),
            L"[Version]\nNumber=3\nDescription=Temporary\nCategory=Temporary\nRV=3.02\n\n");
  EXPECT_EQ(PackageScriptStart(L"CE", false), L"[Script]\nCO CE\nQU\nLU*\n");
  EXPECT_EQ(PackageScriptStart(L"XP", true), L"[Script]\nCO XP\nCU \"Narrowix\"\nQU\nLU*\n");
  EXPECT_EQ(RetrievalScriptStart(false), L"[Script]\n");
  EXPECT_EQ(RetrievalScriptStart(true), L"[Script]\nCU \"Narrowix\"\n");
  // Only the first two components count, so "4.20.715" gives 4.2; text that does not start with a
  // number, such as "x4", gives 0.
  EXPECT_DOUBLE_EQ(ICAVersionNumber(L"4.20.715"), 4.2);
  EXPECT_DOUBLE_EQ(ICAVersionNumber(L"x4"), 0.0);
}

TEST(SettingsScripts, PackageNamesOfCategoryScripts) {
  // Only a lowercase .tsp suffix yields a package name; ".TSP" and ".scr" give an empty name.
  EXPECT_EQ(PackageNameFromScriptFile(L"RDPLab.tsp"), L"RDPLab");
  EXPECT_EQ(PackageNameFromScriptFile(L"RDPLab.TSP"), L"");
  EXPECT_EQ(PackageNameFromScriptFile(L"RDPLab.scr"), L"");
}

}  // namespace
}  // namespace quillane::distribution
