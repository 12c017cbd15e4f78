#pragma once
// The SNMP Management API on net-snmp: sessions to an agent and synchronous
// GET, GETNEXT and SET requests in SNMP version 1, with the API's error
// numbers. Every call may run on any thread; each session belongs to one
// thread at a time.
//
// Settings (environment):
//   TOLMIRA_SNMP_AGENT_PORT  UDP port of agents whose address names no port
//                            (default 161), so that tests and simulated
//                            terminals can run without privileges.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/snmp/asn_types.h"

namespace tolmira::snmp {

// Error numbers of the management API (what a failed call reports).
inline constexpr LONG kErrorNoMemory = 1;            // out of memory
inline constexpr LONG kErrorTimeout = 40;            // no answer after every retry
inline constexpr LONG kErrorSocket = 41;             // the socket failed while sending or waiting
inline constexpr LONG kErrorTrapListen = 42;         // the trap port could not be opened
inline constexpr LONG kErrorNoTraps = 44;            // no trap is waiting
inline constexpr LONG kErrorInvalidRequest = 46;     // unknown request type
inline constexpr LONG kErrorInvalidBindings = 48;    // a binding cannot be encoded
inline constexpr LONG kErrorHostNotFound = 11001;    // agent address not resolvable

// Request types (the PDU tags of SNMP v1).
enum class PduType : std::uint8_t {
  Get = 0xA0,
  GetNext = 0xA1,
  Set = 0xA3,
};

// Error status of an agent's answer (0-18, the numbers of the SNMP standard).
enum ErrorStatus : LONG {
  kNoError = 0,
  kTooBig = 1,
  kNoSuchName = 2,
  kBadValue = 3,
  kReadOnly = 4,
  kGenErr = 5,
  kNoAccess = 6,
  kWrongType = 7,
  kWrongLength = 8,
  kWrongEncoding = 9,
  kWrongValue = 10,
  kNoCreation = 11,
  kInconsistentValue = 12,
  kResourceUnavailable = 13,
  kCommitFailed = 14,
  kUndoFailed = 15,
  kAuthorizationError = 16,
  kNotWritable = 17,
  kInconsistentName = 18,
};

class Session;

struct OpenResult {
  std::unique_ptr<Session> session;  // null after a failure
  LONG error = 0;                    // the API error number of a failure
};

struct RequestResult {
  LONG error = 0;        // 0 when the agent answered; else the API error number
  LONG errorStatus = 0;  // the answer's error status (ErrorStatus)
  LONG errorIndex = 0;   // the answer's error index (1-based, 0 = none)
  explicit operator bool() const { return error == 0; }
};

// Opens a session. agent: an IPv4 address or host name, optionally with
// ":port"; community: the community of every request; timeoutMs: the wait
// for one answer (at least 1 ms); retries: how many times a request is sent
// again after a time-out (negative counts as 0).
OpenResult SnmpMgrOpen(std::string_view agent, std::string_view community, int timeoutMs, int retries);

// Sends one request with the bindings and waits for the answer (time-out and
// retries of the session). When an answer arrives, the bindings are replaced
// by the answer's, also when it carries an error status.
RequestResult SnmpMgrRequest(Session& session, PduType type, VarBindList& bindings);

// Closes the session; false when net-snmp reports a failure while closing.
bool SnmpMgrClose(std::unique_ptr<Session> session);

// An open session to one agent with one community. It is closed when its
// owner lets go of it, or by SnmpMgrClose, which reports the result.
class Session {
 public:
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  explicit Session(void* handle) : handle_(handle) {}
  void* handle_;  // net-snmp's single-session handle

  friend OpenResult SnmpMgrOpen(std::string_view, std::string_view, int, int);
  friend RequestResult SnmpMgrRequest(Session&, PduType, VarBindList&);
  friend bool SnmpMgrClose(std::unique_ptr<Session>);
};

}  // namespace tolmira::snmp
