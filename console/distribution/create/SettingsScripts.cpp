/*
 * Builds the text of a temporary settings package: for ICA files, the RDP registry key or the
 * network settings, it returns the lines that fetch them from a client into the package folder,
 * the lines that put them back, and the local files fetched. Each kind starts from Begin and grows
 * by filling the line templates above with tolmira::text::format, whose placeholders take the
 * arguments in order. The header and the two script starts are returned as separate strings.
 */
#include "console/distribution/create/SettingsScripts.h"

#include <array>
#include <cwchar>

#include "console/util/text/NameChecks.h"
#include "platform/text/format.h"

namespace quillane::distribution {
namespace {

// Strings 639, 640, 939 and 642.
constexpr const wchar_t* kHeader = L"[Version]\nNumber=%s\nDescription=%s\nCategory=%s\nRV=%s\n\n";
constexpr const wchar_t* kTemporary = L"Temporary";
constexpr const wchar_t* kScriptStart = L"[Script]\nCO %s\n";
constexpr const wchar_t* kUserLine = L"CU %s\n";
constexpr const wchar_t* kRDPPlatformName = L"Narrowix";
constexpr const wchar_t* kQuitAndLockLines = L"QU\nLU*\n";

constexpr const wchar_t* kGetFile = L"GF %s %s\n";
constexpr const wchar_t* kSetFile = L"SF %s %s\n";
constexpr const wchar_t* kGetRegistry = L"GR %s %s\n";
constexpr const wchar_t* kGetUserRegistry = L"GR %s %s %s\n";
// Takes the key and profile for the DB* line, then the local file and profile for the MR line;
// RDPSettingsLines passes them in that order.
constexpr const wchar_t* kRDPRestore =
    L"; Wipe out all current Terminal Server settings on the client\n"
    L"; This command will time-out for Tolmira services prior to version 3.95\n"
    L"DB* %s %s\n"
    L"; The next command will time-out for Tolmira services prior to version 3.95\n"
    L"MR %s %s\n";
// Restore side only: it reads the adapter key into kAdapterCheckFile, which is never added to
// SettingsLines::files, and it comes before every MR line.
constexpr const wchar_t* kAdapterCheck =
    L";The next line is present to ensure the target client has the proper Ethernet adapter.\n"
    L";The script will fail on that line if it does not.\n"
    L"GR %s %s\n";
constexpr const wchar_t* kMergeRegistry = L"MR %s\n";

// Where the ICA client keeps its files: before version 4.2, from 4.2 on,
// and on other systems than NT and XP.
constexpr const wchar_t* kOldICAFolder = L"C:\\Program Files\\Citrix\\ICA Client\\";
constexpr const wchar_t* kICAFolder = L"c:\\winnt\\system32\\repl\\import\\application data\\icaclient\\";
constexpr const wchar_t* kOtherICAFolder = L"c:\\windows\\";
// NT and XP clients whose version number is at or above this get three ini files fetched instead
// of one.
constexpr double kThreeFileICAVersion = 4.2;

constexpr const wchar_t* kRDPKey = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Terminal Server Client";
constexpr const wchar_t* kRDPProfile = L"Default_User.000";
constexpr const wchar_t* kRDPFile = L"TSClient.reg";

struct RegistryFile {
  const wchar_t* key;
  const wchar_t* file;
};
// In the order of the retrieval lines; the fourth is the adapter key.
constexpr std::array<RegistryFile, 6> kNetworkKeys{{
    {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kavrin Technologies\\Control Panels\\Network", L"Network.reg"},
    {L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName", L"ComputerName.reg"},
    {L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\E100B1\\Parameters\\Tcpip", L"TcpIp.reg"},
    {L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\NetBT\\Adapters\\E100B1", L"EthernetCard.reg"},
    {L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\DHCP", L"DHCP.reg"},
    {L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"TcpIpParams.reg"},
}};
constexpr std::size_t kAdapterKey = 3;
constexpr const wchar_t* kAdapterCheckFile = L"TolRegTemp.tmp";
// Merged back in this order; ComputerName.reg is fetched but not merged.
constexpr std::array<const wchar_t*, 5> kMergedNetworkFiles{L"TcpIp.reg", L"EthernetCard.reg", L"DHCP.reg",
                                                             L"TcpIpParams.reg", L"Network.reg"};
constexpr const wchar_t* kPCTCPFolder = L"c:\\pctcp\\";

// Takes its argument by value, so QuoteString works on a copy and the caller's text is left as it
// was.
std::wstring Quoted(std::wstring text) {
  QuoteString(text);
  return text;
}

// Joins with one backslash, so folder must not end in one.
std::wstring Local(const std::wstring& folder, const wchar_t* file) { return Quoted(folder + L"\\" + file); }

SettingsLines Begin(const wchar_t* kind) {
  const std::wstring comment = std::wstring(L"; ") + kind + L"\n";
  // Both halves open with the same comment line, e.g. "; RDP Settings", and the file list starts
  // empty.
  return {comment, comment, {}};
}

// Files fetched with GF and put back with SF.
void AddFiles(SettingsLines& lines, const std::wstring& folder, const std::wstring& clientFolder,
              std::initializer_list<const wchar_t*> files) {
  // GF reads the client path, then the local path, and SF takes them in reverse. The client folder
  // already ends in a backslash, and the file list keeps the local path unquoted, e.g.
  // C:\pkg\appsrv.ini.
  for (const wchar_t* file : files) {
    const std::wstring client = Quoted(clientFolder + file);
    lines.retrieval += tolmira::text::format(kGetFile, client, Local(folder, file));
    lines.restore += tolmira::text::format(kSetFile, Local(folder, file), client);
    lines.files.push_back(folder + L"\\" + file);
  }
}

}  // namespace

// Only the first four characters are parsed, so "10.1.2" gives 10.1. When nothing parses, e.g. an
// empty text, wcstod leaves end at the start and 0.0 is returned, which sends NT and XP clients to
// the one-file branch.
double ICAVersionNumber(const std::wstring& version) {
  const std::wstring first = version.substr(0, 4);
  wchar_t* end = nullptr;
  const double number = std::wcstod(first.c_str(), &end);
  return end == first.c_str() ? 0.0 : number;
}

SettingsLines ICASettingsLines(const CLIENTINFO& client, const std::wstring& folder) {
  SettingsLines lines = Begin(L"ICA Settings");
  if (client.OS == L"NT" || client.OS == L"XP") {
    // "4.20" parses to the same double as the 4.2 literal, so version 4.20 takes the three-file
    // branch.
    if (ICAVersionNumber(client.ICAVERSION) < kThreeFileICAVersion) {
      AddFiles(lines, folder, kOldICAFolder, {L"appsrv.ini"});
    } else {
      AddFiles(lines, folder, kICAFolder, {L"appsrv.ini", L"pn.ini", L"wfclient.ini"});
    }
  } else {
    AddFiles(lines, folder, kOtherICAFolder, {L"appsrv.ini"});
  }
  return lines;
}

SettingsLines RDPSettingsLines(const std::wstring& folder) {
  SettingsLines lines = Begin(L"RDP Settings");
  const std::wstring key = Quoted(kRDPKey);
  const std::wstring profile = Quoted(kRDPProfile);
  const std::wstring local = Local(folder, kRDPFile);
  // The retrieval and the restore use the same quoted key and profile; the restore's DB* line
  // names them before its MR line merges TSClient.reg back.
  lines.retrieval += tolmira::text::format(kGetUserRegistry, key, local, profile);
  lines.restore += tolmira::text::format(kRDPRestore, key, profile, local, profile);
  lines.files.push_back(folder + L"\\" + kRDPFile);
  return lines;
}

SettingsLines NetworkSettingsLines(const CLIENTINFO& client, const std::wstring& folder) {
  SettingsLines lines = Begin(L"Network Settings");
  // NW and WW clients get two ini files from the pctcp folder, fetched and restored like the ICA
  // files, and no registry lines at all.
  if (client.OS == L"NW" || client.OS == L"WW") {
    AddFiles(lines, folder, kPCTCPFolder, {L"pctcp.ini", L"modem.ini"});
    return lines;
  }
  for (const RegistryFile& entry : kNetworkKeys) {
    lines.retrieval += tolmira::text::format(kGetRegistry, Quoted(entry.key), Local(folder, entry.file));
    lines.files.push_back(folder + L"\\" + entry.file);
  }
  // No SF lines are made here: the restore is the adapter check, then one MR line per merged file.
  lines.restore += tolmira::text::format(kAdapterCheck, Quoted(kNetworkKeys[kAdapterKey].key),
                                         Local(folder, kAdapterCheckFile));
  for (const wchar_t* file : kMergedNetworkFiles) lines.restore += tolmira::text::format(kMergeRegistry, Local(folder, file));
  return lines;
}

std::wstring SettingsScriptHeader(const std::wstring& number, const std::wstring& version) {
  return tolmira::text::format(kHeader, number, kTemporary, kTemporary, version);
}

std::wstring RDPUserLine() { return tolmira::text::format(kUserLine, Quoted(kRDPPlatformName)); }

// The os text goes unquoted into the CO line, and the optional CU line sits between it and the QU
// and LU* lines.
std::wstring PackageScriptStart(const std::wstring& os, bool rdpPreserved) {
  return tolmira::text::format(kScriptStart, os) + (rdpPreserved ? RDPUserLine() : L"") + kQuitAndLockLines;
}

std::wstring RetrievalScriptStart(bool rdpPreserved) {
  return std::wstring(L"[Script]\n") + (rdpPreserved ? RDPUserLine() : L"");
}

}  // namespace quillane::distribution
