#pragma once
// PV_IP_Obj: one connection to the agent of one terminal. A request is one
// AGENT_PACKET from the server, answered by one reply packet; the object
// learns the agent's protocol version in the handshake and sends every later
// request in that version's layout.
//
// Remote operations are members; each lives in the source file of its area
// (files, profiles, registry, system), all built on the request/reply
// exchange of pv_ip_obj_transport.cpp.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/socket/socket.h"
#include "protocol/agent/agent_codes.h"
#include "protocol/agent/agent_packet.h"
#include "platform/base/export.h"

// Hand-over state of an object waiting for the end-pause packet.
enum IP_OBJ_STATE : std::int32_t {
  IP_OBJ_IDLE = 0,
  IP_OBJ_WAITING = 1,
  IP_OBJ_COPYING = 2,
  IP_OBJ_ARRIVED = 3,
};

// Transport results shared by the operations.
inline constexpr int PIVO_NOT_CONNECTED = -1;
inline constexpr int PIVO_NO_REPLY = -2;
inline constexpr int PIVO_TOO_LONG = -3;

// Results of PV_IP_Obj::PivoConnect.
inline constexpr int PIVO_CONNECT_NO_SOCKET = -2;
inline constexpr int PIVO_CONNECT_FAILED = -4;
inline constexpr int PIVO_CONNECT_SEND_FAILED = -5;
inline constexpr int PIVO_CONNECT_RECEIVE_FAILED = -6;
inline constexpr int PIVO_CONNECT_BAD_VERSION = -8;
inline constexpr int PIVO_CONNECT_NO_MAC = -9;
inline constexpr int PIVO_CONNECT_MAC_DIFFERS = -10;
inline constexpr int PIVO_CONNECT_REFUSED = -11;

// The wait for the reply of most requests, in seconds.
inline constexpr int kTransactSeconds = 30;

// The pause between sending a file to the terminal (or having it write one)
// and the request that uses the file, in milliseconds.
inline constexpr unsigned long kTerminalSettleMs = 2000;

// Characters of the text buffers some operations fill (user name, network
// settings).
inline constexpr int kPivoTextChars = 512;

// Characters of a MAC text buffer: 12 hexadecimal digits and a terminator.
inline constexpr int kMacTextChars = 13;

struct tag_CLIENTINFO;

class TOLMIRA_API PV_IP_Obj {
 public:
  PV_IP_Obj();
  virtual ~PV_IP_Obj();
  PV_IP_Obj(const PV_IP_Obj&) = delete;
  PV_IP_Obj& operator=(const PV_IP_Obj&) = delete;

  // Scripts (script_interpreter.h): the two virtual operations. A
  // management object (pv_mgt_obj.h) overrides PivoExecScript.
  virtual int PivoExecScript(const wchar_t* mac, const wchar_t* scriptPath, int skipQueries, wchar_t* message,
                             int messageSize, wchar_t** broadcastList, tag_CLIENTINFO* client);
  virtual int ExecScriptLines(const wchar_t* scriptPath, int skipQueries, wchar_t* message, int messageSize);
  // Finds (and wakes) the terminal of `mac` through the broadcast list and
  // connects to it: 0 connected, 1 not found, 2 found but not connected.
  int ConnectByDiscovery(const wchar_t* mac, const wchar_t* const* broadcastList);
  // Sleeps `ms` and returns true; returns false as soon as the shutdown
  // flag, or `flag` when given, is set.
  bool InterruptibleSleep(unsigned long ms, const std::atomic<bool>* flag = nullptr);
  bool IsShutDown() const { return m_shutDownSignal.interrupted(); }

  // Connection (handshake) and its end.
  int PivoConnect(std::uint32_t address, const wchar_t* expectedMac, wchar_t* macOut);
  int PivoDisconnect();

  // The agent's complaint (its FTP client's) when the last reply was to a
  // delegated transfer, a send or a fetch, that failed; empty otherwise.
  const std::wstring& GetErrorStatus() const { return m_errorStatus; }
  void ClearErrorStatus() { m_errorStatus.clear(); }

  // Ends every wait of this object, now and later; any thread may call it.
  int ShutDown();

  // Compare-and-set of the hand-over state under the object lock.
  bool SetState(IP_OBJ_STATE newState, IP_OBJ_STATE expected);
  IP_OBJ_STATE GetState();

  // End-pause hand-over across a restart (pv_ip_obj_pause.cpp; results and
  // the order of calls in script_pause.h).
  int PivoPauseScript(long seconds, wchar_t* message, long messageSize);
  int WaitHoldvane(int seconds);
  int WritePauseIni();
  int DeletePauseIni();
  int SetupHoldvane();
  // The end-pause listener's hand-over of a packet received from `peer`
  // (host order): taken only while the object waits for it, and only when
  // the packet names the MAC of the terminal it paused (from any address)
  // or comes from the address it paused that terminal at (whatever MAC it
  // names); every field but the OS kind then replaces the object's packet.
  // True when taken; otherwise `refusal` tells why, for the log.
  bool TakeHoldvanePacket(const AGENT_PACKET& packet, std::uint32_t peer, std::wstring& refusal);

  // Files on the terminal. Paths on the terminal are sent as given.
  int PivoDeleteFile(const wchar_t* path);
  int PivoDeleteDir(const wchar_t* path);
  int PivoDelTree(const wchar_t* path);
  int PivoSetAttribs(const wchar_t* path, bool hidden, bool system);
  int PivoSaveTree(const wchar_t* text1, const wchar_t* text2);
  int PivoAppendFile(const wchar_t* file1, const wchar_t* file2);
  int PivoGetFileVersion(const wchar_t* path, wchar_t* out, int outSize);

  // File transfer. `localCopy` names a server copy of the source that sizes
  // the wait of a delegated transfer (null: none).
  int PivoSendFile(const wchar_t* source, const wchar_t* destination, const wchar_t* localCopy);
  int PivoXCopy(const wchar_t* source, const wchar_t* destination, const wchar_t* ignored);
  int PivoGetFile(const wchar_t* source, const wchar_t* destination);
  // Sends every file of `localFolder` whose name ends in "." + `extension`
  // to `terminalFolder`; the number of files that could not be sent.
  int PivoCopyAll(const wchar_t* localFolder, const wchar_t* terminalFolder, const wchar_t* extension);

  // Directory trees on the server's own disk: the number of entries that
  // could not be deleted, and the number of files that could not be copied.
  int PivoLocalDelTree(const wchar_t* localFolder);
  int PivoLocalXCopy(const wchar_t* sourceFolder, const wchar_t* destinationFolder);

  // This object's FTP server, user and plain-text password for delegated
  // transfers (at most 512, 128 and 128 characters kept); returns false.
  bool SetFileTransferInfo(const wchar_t* server, const wchar_t* user, const wchar_t* password);

  // INI files on the terminal.
  int PivoGetProfile(const wchar_t* section, const wchar_t* key, const wchar_t* file, wchar_t* out,
                     int outSize);
  int PivoSetProfile(const wchar_t* section, const wchar_t* key, const wchar_t* file, const wchar_t* value);
  int PivoDeleteSection(const wchar_t* text1, const wchar_t* text2);

  // The terminal's registry. `out` of PivoGetRegVal holds `outSize` wide
  // characters; REG_DWORD values are stored there as a 32-bit number. `data`
  // of PivoSetRegVal is a wide text (REG_SZ, REG_EXPAND_SZ), a 32-bit number
  // (REG_DWORD, REG_DWORD_BIG_ENDIAN) or wide strings each ending with a
  // terminator, closed by an empty one (REG_MULTI_SZ).
  int PivoExportReg(const wchar_t* file, const wchar_t* key);
  int PivoExportUserReg(const wchar_t* file, const wchar_t* key, const wchar_t* user);
  int PivoMergeReg(const wchar_t* file, int flag);
  int PivoMergeUserReg(const wchar_t* file, const wchar_t* user, int flag);
  int PivoDeleteRegKey(const wchar_t* key);
  int PivoDeleteRegVal(const wchar_t* valuePath);
  int PivoDeleteRegBranch(const wchar_t* key);
  int PivoDeleteUserBranch(const wchar_t* key, const wchar_t* user);
  int PivoDeleteUserVal(const wchar_t* valuePath, const wchar_t* user);
  int PivoGetRegVal(const wchar_t* key, const wchar_t* valueName, int type, void* out, int outSize);
  int PivoSetRegVal(const wchar_t* key, const wchar_t* valueName, int type, const void* data);
  // Registry files moved between the server and the terminal.
  int PivoSendAndMergeReg(const wchar_t* localFile, int flag);
  int PivoSendAndMergeUserReg(const wchar_t* localFile, const wchar_t* user, int flag);
  int PivoExportAndGetReg(const wchar_t* key, const wchar_t* localDestination);
  int PivoExportAndGetUserReg(const wchar_t* key, const wchar_t* localDestination, const wchar_t* user);

  // Users, drives and the machine. `pauseFollows` of PivoRebootTarget tells
  // the terminal that the end-pause program was set up to run after the
  // restart.
  int PivoRebootTarget(bool shutDown, bool pauseFollows);
  int PivoResetCPU();
  int PivoQueryUser(long buttons, long seconds);
  int PivoLockoutUser();
  int PivoCancelLockout();
  int PivoImpersonate(const wchar_t* text1, const wchar_t* text2);
  int PivoCancelImpersonate();
  // `out` holds kPivoTextChars wide characters.
  int PivoGetUsername(wchar_t* out);
  int PivoGetAppdataFolder(wchar_t* out, int outSize);
  int PivoGetNumDrives(int* out);
  int PivoGetDriveGeo(wchar_t driveLetter, int* first, int* second, int* third);
  int PivoLockDrive(wchar_t driveLetter);
  int PivoUnLockDrive(wchar_t driveLetter);
  int PivoGetFreeDiskSpace(wchar_t driveLetter, unsigned long* outKilobytes);
  int PivoGetRamSize(unsigned long* out);
  int PivoExecOnClient(const wchar_t* commandLine);
  int PivoSetSystemTime();
  int PivoGetEnvVar(const wchar_t* name, wchar_t* out, int outSize);
  int PivoGetOS(wchar_t* out, int outSize);
  int PivoGetImage(wchar_t* out, int outSize);
  // Sets the computer name, contact, location and three custom values from
  // the six quoted arguments of `argumentText`; `message` receives at most
  // `messageSize` characters explaining a result of -3.
  int PivoSetClientInfo(const wchar_t* argumentText, const wchar_t* scriptPath, wchar_t* message,
                        int messageSize);

  // Network settings. Each of the six outs of PivoGetNetwork holds
  // kPivoTextChars wide characters: DHCP server, subnet mask, DNS server 1
  // and 2, WINS server 1 and 2.
  int PivoGetNetwork(const wchar_t* addressText, wchar_t* dhcpServer, wchar_t* subnetMask, wchar_t* dnsServer1,
                     wchar_t* dnsServer2, wchar_t* winsServer1, wchar_t* winsServer2);
  int PivoSetNetwork(const wchar_t* file);
  int PivoSendAndMergeNetworkSettings(const wchar_t* localFile);
  int PivoExportAndGetNetworkSettings(const wchar_t* localFile, const wchar_t* addressText);

  // What the object knows of its terminal.
  bool IsConnected() const { return m_connected; }
  std::uint32_t GetAddress() const { return m_address; }
  std::int32_t GetVendorId() const { return m_vendorId; }
  std::uint32_t GetProtocolVersion() const { return m_protocolVersion; }
  std::int32_t GetOsKind() const { return m_osKind; }
  const wchar_t* GetMacText() const { return m_macText; }
  pid_t GetOwnerThreadId() const { return m_ownerThreadId; }

 protected:
  // The exchange every operation is built on. An operation fills the
  // request fields of m_packet (fields it does not set keep the values of
  // the previous request or reply), calls Request with its timeout, and,
  // when the result is 0, takes what the reply returns from m_packet; a
  // reply with another status leaves the caller's outputs untouched.
  int SendPacket();
  int WaitReply(int seconds);
  // Sends the packet and waits `seconds` for its reply; the object's result
  // afterwards: the agent's status, or -1 when no reply came.
  int Request(int seconds);
  // Request with the command and the payload texts set first; the texts
  // must fit (checked by the caller), else -1 without sending.
  int RequestTexts(std::int32_t command, std::initializer_list<std::string_view> texts,
                   int seconds = kTransactSeconds);

  // The delivery type, FTP server, user and password of a delegated
  // transfer: each the object's own value when set, else the library's.
  struct FileTransferInfo {
    std::wstring deliveryType;
    std::wstring server;
    std::wstring user;
    std::wstring password;
  };
  FileTransferInfo EffectiveFileTransferInfo() const;

  AGENT_PACKET m_packet;
  std::uint32_t m_address = 0;
  std::int32_t m_vendorId = -1;
  std::uint32_t m_protocolVersion = kAgentProtocolVersion3;
  tolmira::net::Socket m_socket;
  bool m_connected = false;
  int m_result = -1;
  // While a script runs: the client record and the subnet broadcast
  // addresses for rediscovery (null-terminated).
  tag_CLIENTINFO* m_clientInfo = nullptr;
  wchar_t** m_broadcastList = nullptr;

 private:
  int Handshake(const wchar_t* expectedMac, wchar_t* macOut);
  int ReceiveHandshakeReply();
  void LearnVersion2Terminal();
  void LearnVersion2OsKind();
  // A transfer delegated to a version-3 agent; -3 when its texts do not fit.
  int DelegateTransfer(std::int32_t command, const FileTransferInfo& info, const std::wstring& source,
                       const std::wstring& destination, int seconds);
  int SendFileInBlocks(const std::wstring& source, const std::wstring& destination);
  int FetchFileInBlocks(const std::wstring& source, const std::wstring& destination);
  int SetRegValThroughMerge(const wchar_t* key, const wchar_t* valueName, const wchar_t* data);
  int GetRegValThroughExport(const wchar_t* key, const wchar_t* valueName, int type, void* out, int outSize);
  enum class ReplyOutcome { answered, ignored, failed };
  ReplyOutcome ReadReply(tolmira::net::Milliseconds timeout);
  AgentLayout Layout() const { return AgentLayoutFor(m_protocolVersion); }

  IP_OBJ_STATE m_state = IP_OBJ_IDLE;
  // The MAC of the terminal that a pause waits for, and the address it was
  // reached at (PivoPauseScript disconnects).
  std::wstring m_pausedMac;
  std::uint32_t m_pausedAddress = 0;
  pid_t m_ownerThreadId;
  // The shutdown flag: once signalled it stays so and ends every wait.
  tolmira::net::Interrupter m_shutDownSignal;
  wchar_t m_macText[kMacTextChars] = {};
  std::int32_t m_osKind = AGENT_OS_NOT_LEARNT;
  std::wstring m_errorStatus;
  // Per-object overrides of the global transfer settings.
  std::wstring m_deliveryType = L"FTP";
  std::wstring m_ftpServer;
  std::wstring m_ftpUser;
  std::wstring m_ftpPassword;
  std::mutex m_lock;
};
