// The collection of a terminal's information through its agent.
#include "services/comms/realtime/ClientInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/backslashes.h"
#include "common/packed_string_list.h"
#include "common/waits.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/common/host_address.h"
#include "services/common/service_log.h"
#include "services/common/standard_sizes.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/SubnetTable.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/mgt/MgtGlue.h"
#include "services/dbif/Vosk.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/discovery/wake_on_lan.h"

using tolmira::registry::REG_DWORD;
using tolmira::registry::REG_SZ;
using tolmira::text::copy_bounded;
using tolmira::text::field_view;

namespace {

// Every remote read goes through a local buffer of this many characters.
constexpr int kRegisterBufferChars = 512;
// After a wake-on-LAN, Connect waits this long for the terminal to boot before searching again;
// the polling stop flag can end the wait early.
constexpr DWORD kWakeWaitMs = 10000;
// The CLIENTID from the agent's vendor id that selects the K4040 and K40 platform names in
// Platform.
constexpr std::int32_t kKorrinVendorId = 6;

constexpr const wchar_t* kCurrentVersionKey = L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const wchar_t* kKntKey = L"HKEY_LOCAL_MACHINE\\Software\\KNT";
constexpr const wchar_t* kKntControlKey = L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\KNT";
// ProgramVersion appends a program name to this key and reads its "@" value as the program's path.
constexpr const wchar_t* kAppPathsKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";

// The broadcast list of the calling thread: a copy of the service's subnet
// list, valid as long as the object.
class BroadcastList {
 public:
  BroadcastList() {
    for (const std::wstring& subnet : CopySubnetList()) m_list.Add(subnet);
  }
  const wchar_t* const* Array() { return m_list.GetArray(); }

 private:
  CPackedStringList m_list;
};

std::uint32_t DiscoverAddress(const wchar_t* mac, BroadcastList& broadcasts) {
  const std::uint32_t address = PivoDiscoverByMac(mac, broadcasts.Array());
  // The no-local-address result is folded into 0, so callers test for 0 alone.
  return address == PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS ? 0 : address;
}

// The search by MAC and the connect to its answer; an answer of the target
// list that does not connect is searched anew (agent_discovery.h). The
// address found (0 when none) and whether the object is connected.
ReachedByMac DiscoverAndConnect(const wchar_t* mac, BroadcastList& broadcasts,
                                const std::function<bool(std::uint32_t)>& connect) {
  ReachedByMac found = DiscoverAndReachByMac(mac, broadcasts.Array(), connect);
  if (found.address == PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS) found.address = 0;
  return found;
}

// The reads of one collection on a connected object.
class Collector {
 public:
  // Only references are held: the object must stay connected and info must stay alive while the
  // reads run.
  Collector(PV_IP_Obj& object, tag_CLIENTINFO& info) : m_object(object), m_info(info) {}

  // A registry text into the field (at most `limit` characters) when the
  // read succeeds; the field is left as it is otherwise.
  template <std::size_t N>
  bool RegText(wchar_t (&field)[N], const wchar_t* key, const wchar_t* name, std::size_t limit = N - 1) {
    // Fields that are too large are cut to limit characters: CLNAME read with limit 50 keeps at
    // most 50 characters plus the terminator, because the size passed is min(N, 51).
    wchar_t buffer[kRegisterBufferChars] = {};
    if (m_object.PivoGetRegVal(key, name, REG_SZ, buffer, kRegisterBufferChars) != 0) return false;
    // The terminator is forced in case the read filled all 512 characters.
    buffer[kRegisterBufferChars - 1] = L'\0';
    copy_bounded(field, std::min(N, limit + 1), std::wstring_view(buffer));
    return true;
  }

  bool RegNumber(const wchar_t* key, const wchar_t* name, DWORD& out) {
    wchar_t buffer[kRegisterBufferChars] = {};
    if (m_object.PivoGetRegVal(key, name, REG_DWORD, buffer, kRegisterBufferChars) != 0) return false;
    std::uint32_t number = 0;
    // The DWORD arrives in the first four bytes of the text buffer; memcpy reads it without
    // depending on the buffer's type or alignment.
    std::memcpy(&number, buffer, sizeof(number));
    out = number;
    return true;
  }

  template <std::size_t N>
  int Profile(wchar_t (&field)[N], const wchar_t* file) {
    wchar_t buffer[kRegisterBufferChars] = {};
    const int result = m_object.PivoGetProfile(L"Version", L"Number", file, buffer, kRegisterBufferChars);
    if (result == 0) copy_bounded(field, std::wstring_view(buffer, ::wcsnlen(buffer, kRegisterBufferChars)));
    return result;
  }

  template <std::size_t N>
  bool EnvVar(wchar_t (&field)[N], const wchar_t* name) {
    wchar_t buffer[kRegisterBufferChars] = {};
    if (m_object.PivoGetEnvVar(name, buffer, kRegisterBufferChars) != 0) return false;
    copy_bounded(field, std::wstring_view(buffer, ::wcsnlen(buffer, kRegisterBufferChars)));
    return true;
  }

  void System();
  void Hardware();
  void WindowsFamily();
  void VersionFiles();
  void Network();

 private:
  template <std::size_t N>
  void ProgramVersion(wchar_t (&field)[N], const wchar_t* program);
  void Platform();

  PV_IP_Obj& m_object;
  tag_CLIENTINFO& m_info;
};

void Collector::System() {
  // OS and IMAGE are cleared first, so a failed read leaves them empty instead of keeping the
  // values loaded from the stored row.
  m_info.OS[0] = L'\0';
  m_info.IMAGE[0] = L'\0';
  wchar_t buffer[kRegisterBufferChars] = {};
  if (m_object.PivoGetOS(buffer, kRegisterBufferChars) == 0) {
    copy_bounded(m_info.OS, std::wstring_view(buffer, ::wcsnlen(buffer, kRegisterBufferChars)));
  } else {
    LogMessage(LogLevel::activity, L"Unable to get the client's OS");
  }
  buffer[0] = L'\0';
  if (m_object.PivoGetImage(buffer, kRegisterBufferChars) == 0) {
    copy_bounded(m_info.IMAGE, std::wstring_view(buffer, ::wcsnlen(buffer, kRegisterBufferChars)));
  } else {
    LogMessage(LogLevel::activity, L"Unable to get the client's Image");
  }
}

void Collector::Hardware() {
  // Both sizes are 0 when their read fails; the flash size comes from the geometry of drive C.
  m_info.FLASHSZ = 0;
  m_info.MEM = 0;
  int cylinders = 0, heads = 0, sectors = 0;
  if (m_object.PivoGetDriveGeo(L'C', &cylinders, &heads, &sectors) == 0) {
    m_info.FLASHSZ = FlashSizeFromGeometry(cylinders, heads, sectors);
  }
  unsigned long bytes = 0;
  if (m_object.PivoGetRamSize(&bytes) == 0) m_info.MEM = MemorySizeFromBytes(bytes);
}

template <std::size_t N>
void Collector::ProgramVersion(wchar_t (&field)[N], const wchar_t* program) {
  // For example, "...\\App Paths\\MSTSC.EXE". Its "@" value is the program's path, with doubled
  // backslashes collapsed, and the agent then reads that file's version. If any step fails, the
  // field is left as the caller cleared it.
  const std::wstring key = tolmira::text::format(L"%s\\%s", kAppPathsKey, program);
  wchar_t path[kRegisterBufferChars] = {};
  if (!RegText(path, key.c_str(), L"@")) return;
  CollapseBackslashes(path);
  wchar_t version[kRegisterBufferChars] = {};
  if (m_object.PivoGetFileVersion(path, version, kRegisterBufferChars) == 0) {
    copy_bounded(field, std::wstring_view(version, ::wcsnlen(version, kRegisterBufferChars)));
  }
}

void Collector::Platform() {
  DWORD number = 0;
  // A DWORD value of 3 names K4040 for vendor 6 and Korrin otherwise; 4 names K40 or Quvel; any
  // other number gives "N/A". When the value is not a DWORD, it is read as text, and PLATFORM is
  // empty if that read fails too.
  if (RegNumber(kKntControlKey, L"HWPlatform", number)) {
    const bool korrin = m_info.CLIENTID == kKorrinVendorId;
    const wchar_t* platform = number == 3 ? (korrin ? L"K4040" : L"Korrin")
                              : number == 4 ? (korrin ? L"K40" : L"Quvel")
                                            : L"N/A";
    copy_bounded(m_info.PLATFORM, platform);
    return;
  }
  if (!RegText(m_info.PLATFORM, kKntControlKey, L"HWPlatform")) m_info.PLATFORM[0] = L'\0';
}

void Collector::WindowsFamily() {
  // The environment variable is tried first; the registry name, cut to 50 characters, is used only
  // when that leaves the name empty.
  m_info.CLNAME[0] = L'\0';
  EnvVar(m_info.CLNAME, L"COMPUTERNAME");
  if (m_info.CLNAME[0] == L'\0') {
    RegText(m_info.CLNAME, L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
            L"ComputerName", 50);
  }
  // Each group is cleared before it is read, so a value missing on the terminal ends up empty
  // instead of keeping the stored one.
  m_info.OSLICKEY[0] = m_info.OSLICORG[0] = m_info.OSLICNAM[0] = L'\0';
  RegText(m_info.OSLICKEY, kCurrentVersionKey, L"ProductID");
  RegText(m_info.OSLICORG, kCurrentVersionKey, L"RegisteredOrganization");
  // No value names the licensed user: the organisation stands for it.
  RegText(m_info.OSLICNAM, kCurrentVersionKey, L"RegisteredOrganization");
  m_info.VERSION[0] = m_info.MODDATE[0] = L'\0';
  RegText(m_info.VERSION, kKntKey, L"Version");
  RegText(m_info.MODDATE, kKntKey, L"ModDate");
  m_info.CUSTOM1[0] = m_info.CUSTOM2[0] = m_info.CUSTOM3[0] = L'\0';
  const wchar_t* customKey = L"HKEY_LOCAL_MACHINE\\Software\\KNT\\Custom";
  RegText(m_info.CUSTOM1, customKey, L"1");
  RegText(m_info.CUSTOM2, customKey, L"2");
  RegText(m_info.CUSTOM3, customKey, L"3");
  Platform();
  m_info.SERIALNUM[0] = L'\0';
  RegText(m_info.SERIALNUM, kKntControlKey, L"SerialNumber");
  m_info.LOCATION[0] = m_info.CONTACT[0] = L'\0';
  const wchar_t* snmpKey = L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\RFC1156Agent";
  RegText(m_info.LOCATION, snmpKey, L"sysLocation");
  RegText(m_info.CONTACT, snmpKey, L"sysContact");
  m_info.ICAVERSION[0] = m_info.RDPVERSION[0] = m_info.AGENTVERSION[0] = L'\0';
  ProgramVersion(m_info.ICAVERSION, L"WFICA32.EXE");
  ProgramVersion(m_info.RDPVERSION, L"MSTSC.EXE");
  ProgramVersion(m_info.AGENTVERSION, L"PivoServ.EXE");
  m_info.IPSTACKVERSION[0] = L'\0';
  DWORD stack = 0;
  if (RegNumber(L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Windows", L"@", stack)) {
    copy_bounded(m_info.IPSTACKVERSION, std::wstring_view(tolmira::text::format(L"SP%.2f", static_cast<double>(stack / 100))));
  }
}

void Collector::VersionFiles() {
  // Unlike WindowsFamily, CLNAME is not cleared first, so a failed read keeps the name already in
  // the record.
  EnvVar(m_info.CLNAME, L"COMPUTERNAME");
  m_info.AGENTVERSION[0] = L'\0';
  if (const int result = Profile(m_info.AGENTVERSION, L"c:\\pivoserv.ver"); result != 0) {
    LogMessage(LogLevel::always, L"PivoServ version GetProfile error %d", result);
  }
  m_info.ICAVERSION[0] = L'\0';
  if (const int result = Profile(m_info.ICAVERSION, L"c:\\client.ver"); result != 0) {
    LogMessage(LogLevel::always, L"ICA version GetProfile error %d", result);
  }
  m_info.TASKBARVERSION[0] = L'\0';
  // Errors reading the taskbar and stack files are not logged; those fields simply stay empty.
  Profile(m_info.TASKBARVERSION, L"c:\\taskbar.ver");
  m_info.IPSTACKVERSION[0] = L'\0';
  Profile(m_info.IPSTACKVERSION, L"c:\\stack.ver");
}

void Collector::Network() {
  wchar_t dhcp[kPivoTextChars] = {}, mask[kPivoTextChars] = {}, dns1[kPivoTextChars] = {},
          dns2[kPivoTextChars] = {}, wins1[kPivoTextChars] = {}, wins2[kPivoTextChars] = {};
  // PivoGetNetwork writes the terminal's address straight into IPADDR, replacing the one set from
  // the connect address. When it fails, every network field keeps its earlier value.
  if (m_object.PivoGetNetwork(m_info.IPADDR, dhcp, mask, dns1, dns2, wins1, wins2) != 0) return;
  const auto text = [](const wchar_t* buffer) { return std::wstring_view(buffer, ::wcsnlen(buffer, kPivoTextChars)); };
  copy_bounded(m_info.SUBNETMASK, text(mask));
  copy_bounded(m_info.DNS1, text(dns1));
  copy_bounded(m_info.DNS2, text(dns2));
  copy_bounded(m_info.WINS1, text(wins1));
  copy_bounded(m_info.WINS2, text(wins2));
  // A value that begins with "N/A" counts as absent: the subnet is then not derived, and the DNS
  // or WINS flag becomes 0.
  const auto available = [](std::wstring_view value) { return value.substr(0, 3) != L"N/A"; };
  if (available(field_view(m_info.SUBNETMASK))) {
    std::wstring broadcast;
    // SUBNET is the broadcast address worked out from the address and the mask; it is left
    // unchanged when BroadcastAddress fails.
    if (BroadcastAddress(m_info.IPADDR, m_info.SUBNETMASK, broadcast)) copy_bounded(m_info.SUBNET, std::wstring_view(broadcast));
  }
  m_info.DNS = available(field_view(m_info.DNS1)) ? 1 : 0;
  m_info.WINS = available(field_view(m_info.WINS1)) ? 1 : 0;
}

// Connects the object, rediscovering and waking the terminal once when its
// known address does not answer. The address connected to, or 0.
int Connect(PV_IP_Obj& object, const st_items& target, std::uint32_t& address, wchar_t* reportedMac) {
  // address is read as the known address and written back as the one found. The return value is
  // one of the kClientInfo codes, not an address.
  BroadcastList broadcasts;
  // An empty target MAC is passed as null, so the connect does not match it, while reportedMac
  // receives the MAC the agent reports.
  const wchar_t* expectedMac = target.MAC[0] != L'\0' ? target.MAC : nullptr;
  const auto connect = [&](std::uint32_t to) { return object.PivoConnect(to, expectedMac, reportedMac) == 0; };
  // Without a known address there is one discovery pass and no wake.
  if (address == 0) {
    const ReachedByMac found = DiscoverAndConnect(target.MAC, broadcasts, connect);
    address = found.address;
    if (address == 0) {
      LogMessage(LogLevel::activity, L"Could not get ip address for mac: %s", target.MAC);
      return kClientInfoNoAddress;
    }
    if (found.reached) return kClientInfoCollected;
    LogMessage(LogLevel::activity, L"Could not connect to client: %s", target.MAC);
    return kClientInfoNoConnect;
  }
  // The known address is tried first; only when it fails is the terminal searched for again.
  if (connect(address)) return kClientInfoCollected;
  LogMessage(LogLevel::activity, L"Connect Failed - Doing New Discovery For Client");
  ReachedByMac found = DiscoverAndConnect(target.MAC, broadcasts, [&](std::uint32_t to) {
    LogMessage(LogLevel::activity, L"Discovered IP: %s", IPToText(to));
    return connect(to);
  });
  // When the search finds nothing, the terminal is woken, given up to 10000 ms, searched for once
  // more and connected to only once.
  if (found.address == 0) {
    LogMessage(LogLevel::activity, L"Sending WOL And Allowing Client To Boot");
    PivoWakeClient(target.MAC, broadcasts.Array(), false);
    AbortableSleep(kWakeWaitMs, &PollingStopFlag());
    found.address = DiscoverAddress(target.MAC, broadcasts);
    found.reached = found.address != 0 && connect(found.address);
  }
  // The address is written back even when the connect failed.
  address = found.address;
  if (!found.reached) {
    LogMessage(LogLevel::activity, L"Could not connect to client: %s", target.MAC);
    return kClientInfoNoConnect;
  }
  return kClientInfoCollected;
}

}  // namespace

int FlashSizeFromGeometry(int cylinders, int heads, int sectors) {
  // Multiplies cylinders × heads × sectors by 0.0005 and truncates: 1000 × 16 × 63 gives 504,
  // which NearestFlashSize then rounds to a listed size.
  const float megabytes =
      static_cast<float>(cylinders) * static_cast<float>(heads) * static_cast<float>(sectors) * 0.0005f;
  return NearestFlashSize(static_cast<int>(megabytes));
}

int MemorySizeFromBytes(unsigned long bytes) {
  // 9.765625e-7 is exactly 1/1048576, so 268435456 bytes become 256 before NearestRamSize rounds
  // the value.
  return NearestRamSize(static_cast<int>(static_cast<float>(bytes) * 9.765625e-7f));
}

int HandleGetClientInfo(long db, const wchar_t* mac) {
  tag_CLIENTINFO info;
  // A missing row returns 0. On the MGT path the result is also 0 when CheckUseMGT refuses or when
  // GetMgtClientInfo succeeds, and -1 when it fails.
  if (!DB_GetClientInfo(db, mac, &info)) {
    LogMessage(LogLevel::failure, L"GetClientInfo: Unable to find client with mac %s in the database.", mac);
    return 0;
  }
  if (tolmira::text::iequals(info.MGMTTYPE, L"mgt")) {
    if (!CheckUseMGT(true, false)) return 0;
    KnowMgtClient(info);
    return GetMgtClientInfo(db, info.CLMACADD, info.IPADDR) ? 0 : -1;
  }
  st_items target{};
  copy_bounded(target.MAC, std::wstring_view(info.CLMACADD));
  DWORD address = 0;
  // A stored address that HostNameToIP cannot resolve becomes 0, which makes Connect search by
  // MAC.
  if (info.IPADDR[0] != L'\0' && HostNameToIP(info.IPADDR, address) != 0) address = 0;
  target.address = address;
  return CollectClientInfo(db, target, true);
}

int CollectClientInfo(long db, const st_items& target, bool fromStored) {
  auto object = std::make_unique<PV_IP_Obj>();
  std::uint32_t address = target.address;
  wchar_t reportedMac[kMacTextChars] = {};
  // When Connect fails, its code is returned and nothing is written to the database.
  if (const int result = Connect(*object, target, address, reportedMac); result != kClientInfoCollected) {
    return result;
  }
  const std::wstring_view targetMac(target.MAC, ::wcsnlen(target.MAC, std::size(target.MAC)));
  // The target's MAC is preferred; the MAC the agent reported is used only when the target has
  // none.
  const std::wstring mac(targetMac.empty() ? std::wstring_view(reportedMac) : targetMac);

  tag_CLIENTINFO info;
  // Starting from the stored row keeps every field this pass does not read. The lookup's result is
  // not checked.
  if (fromStored) DB_GetClientInfo(db, mac.c_str(), &info);
  info.CLIENTID = object->GetVendorId();
  const std::wstring_view name(target.name, ::wcsnlen(target.name, std::size(target.name)));
  // copy_bounded is given a size of 65, so the name keeps at most 64 characters plus the
  // terminator.
  if (!name.empty()) copy_bounded(info.CLNAME, 65, name);
  copy_bounded(info.CLMACADD, std::wstring_view(mac));
  copy_bounded(info.IPADDR, std::wstring_view(IPToText(address)));
  LogMessage(LogLevel::activity, L"Client %s is mac %s, ip %s", info.CLNAME, info.CLMACADD, info.IPADDR);

  Collector collector(*object, info);
  collector.System();
  collector.Hardware();
  copy_bounded(info.MGMTTYPE, L"Agent");
  // An OS text of "LX", in any case, selects the version files; any other OS is read through the
  // registry.
  if (tolmira::text::iequals(info.OS, L"LX")) {
    collector.VersionFiles();
  } else {
    collector.WindowsFamily();
  }
  // Network settings are read only from agents of protocol version 3; for the others SUBNET falls
  // back to the subnet table below.
  if (object->GetProtocolVersion() == kAgentProtocolVersion3) collector.Network();
  // A terminal that gives no mask is in the subnet of the table that holds
  // its address.
  if (info.SUBNET[0] == L'\0') {
    copy_bounded(info.SUBNET, std::wstring_view(SubnetHoldingAddress(ReadSubnetRows(db), info.IPADDR)));
  }

  // There are at most three write attempts, and kClientInfoCollected is returned even when all
  // three fail.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (DB_SetClientInfo(db, &info, 0)) break;
    LogMessage(LogLevel::always, L"SetClientInfo() failed: %s", DB_GetLastError());
  }
  LogMessage(LogLevel::activity, L"Finished getting client info mac %s", info.CLMACADD);
  object->PivoDisconnect();
  return kClientInfoCollected;
}

bool KeepReachedAddress(long db, const tag_CLIENTINFO& reached) {
  // True means nothing needed writing or the write succeeded: an empty address, a MAC with no row,
  // or an identical stored address all return true. The comparison is exact and case-sensitive.
  const std::wstring_view address = field_view(reached.IPADDR);
  tag_CLIENTINFO row;
  if (address.empty() || !DB_GetClientInfo(db, reached.CLMACADD, &row) || field_view(row.IPADDR) == address) {
    return true;
  }
  LogMessage(LogLevel::activity, L"Client %s was reached at %s: its row names that address in place of %s",
             row.CLMACADD, std::wstring(address), row.IPADDR);
  copy_bounded(row.IPADDR, address);
  // Only a failed write of the updated row returns false.
  if (DB_SetClientInfo(db, &row, 0)) return true;
  LogMessage(LogLevel::always, L"SetClientInfo() failed: %s", DB_GetLastError());
  return false;
}
