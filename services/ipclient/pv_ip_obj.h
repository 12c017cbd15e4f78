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

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/net/socket.h"
#include "services/ipclient/agent_codes.h"
#include "services/ipclient/agent_packet.h"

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

// Characters of a MAC text buffer: 12 hexadecimal digits and a terminator.
inline constexpr int kMacTextChars = 13;

class PV_IP_Obj {
 public:
  PV_IP_Obj();
  virtual ~PV_IP_Obj();
  PV_IP_Obj(const PV_IP_Obj&) = delete;
  PV_IP_Obj& operator=(const PV_IP_Obj&) = delete;

  // Connection (handshake) and its end.
  int PivoConnect(std::uint32_t address, const wchar_t* expectedMac, wchar_t* macOut);
  int PivoDisconnect();

  const std::wstring& GetErrorStatus() const { return m_errorStatus; }
  void ClearErrorStatus() { m_errorStatus.clear(); }

  // Ends every wait of this object, now and later; any thread may call it.
  int ShutDown();

  // Compare-and-set of the hand-over state under the object lock.
  bool SetState(IP_OBJ_STATE newState, IP_OBJ_STATE expected);
  IP_OBJ_STATE GetState();

  // Files on the terminal.
  int PivoDeleteFile(const wchar_t* path);

  // INI files on the terminal.
  int PivoGetProfile(const wchar_t* section, const wchar_t* key, const wchar_t* file, wchar_t* out,
                     int outSize);

  // The terminal's registry. `out` of PivoGetRegVal holds `outSize` wide
  // characters; REG_DWORD values are stored there as a 32-bit number.
  int PivoExportReg(const wchar_t* file, const wchar_t* key);
  int PivoGetRegVal(const wchar_t* key, const wchar_t* valueName, int type, void* out, int outSize);

  // The terminal's system.
  int PivoGetEnvVar(const wchar_t* name, wchar_t* out, int outSize);
  int PivoGetOS(wchar_t* out, int outSize);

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

  AGENT_PACKET m_packet;
  std::uint32_t m_address = 0;
  std::int32_t m_vendorId = -1;
  std::uint32_t m_protocolVersion = kAgentProtocolVersion3;
  tolmira::net::Socket m_socket;
  bool m_connected = false;
  int m_result = -1;

 private:
  int Handshake(const wchar_t* expectedMac, wchar_t* macOut);
  int ReceiveHandshakeReply();
  void LearnVersion2Terminal();
  void LearnVersion2OsKind();
  int GetRegValThroughExport(const wchar_t* key, const wchar_t* valueName, int type, void* out, int outSize);
  enum class ReplyOutcome { answered, ignored, failed };
  ReplyOutcome ReadReply(tolmira::net::Milliseconds timeout);
  AgentLayout Layout() const { return AgentLayoutFor(m_protocolVersion); }

  IP_OBJ_STATE m_state = IP_OBJ_IDLE;
  pid_t m_ownerThreadId;
  // The shutdown flag: once signalled it stays so and ends every wait.
  tolmira::net::Interrupter m_shutDownSignal;
  wchar_t m_macText[kMacTextChars] = {};
  std::int32_t m_osKind = AGENT_OS_NOT_LEARNT;
  std::wstring m_errorStatus;
  std::mutex m_lock;
};
