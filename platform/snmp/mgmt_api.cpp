/*
 * Implements the management API on net-snmp's single-session calls. SnmpMgrOpen checks the agent
 * text with parse_agent, builds a "udp:host:port" peer and opens a version 1 session whose handle
 * a Session owns. SnmpMgrRequest builds one PDU from the bindings, waits for the answer and copies
 * its bindings back. SnmpMgrClose or the Session destructor closes the handle, and open_error and
 * request_error map net-snmp's error codes onto the API's numbers.
 */
#include "platform/snmp/mgmt_api.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/snmp/netsnmp_glue.h"
#include "platform/snmp/port_setting.h"

namespace tolmira::snmp {

namespace {

// Used only when the address names no port and TOLMIRA_SNMP_AGENT_PORT is unset or holds no valid
// port.
constexpr std::uint16_t kStandardAgentPort = 161;

struct Endpoint {
  std::string host;
  std::uint16_t port = 0;
};

// "host" or "host:port"; a host that is not plain is refused.
std::optional<Endpoint> parse_agent(std::string_view agent) {
  Endpoint endpoint;
  std::string_view host = agent;
  if (const std::size_t colon = agent.find(':'); colon != std::string_view::npos) {
    const auto port = parse_port(agent.substr(colon + 1));
    if (!port) return std::nullopt;
    endpoint.port = *port;
    host = agent.substr(0, colon);
  } else {
    endpoint.port = port_setting("TOLMIRA_SNMP_AGENT_PORT", kStandardAgentPort);
  }
  if (!netsnmp::plain_host(host)) return std::nullopt;
  endpoint.host = std::string(host);
  return endpoint;
}

LONG open_error(int snmp_errno) {
  switch (snmp_errno) {
    case SNMPERR_MALLOC:
      return kErrorNoMemory;
    case SNMPERR_BAD_ADDRESS:
      return kErrorHostNotFound;
    default:
      return kErrorSocket;
  }
}

// Only net-snmp's own error code chooses the result. The system error and the message text are
// fetched and dropped, and the text, which net-snmp allocates for the caller, is freed.
LONG request_error(void* handle) {
  int sys_errno = 0;
  int snmp_errno = 0;
  char* text = nullptr;
  snmp_sess_error(handle, &sys_errno, &snmp_errno, &text);
  std::free(text);
  switch (snmp_errno) {
    case SNMPERR_MALLOC:
      return kErrorNoMemory;
    case SNMPERR_TIMEOUT:
      return kErrorTimeout;
    case SNMPERR_BAD_ASN1_BUILD:
    case SNMPERR_TOO_LONG:
    case SNMPERR_BAD_NAME:
    case SNMPERR_VALUE:
    case SNMPERR_VAR_TYPE:
      return kErrorInvalidBindings;
    default:
      return kErrorSocket;
  }
}

int pdu_command(PduType type) {
  switch (type) {
    case PduType::Get:
      return SNMP_MSG_GET;
    case PduType::GetNext:
      return SNMP_MSG_GETNEXT;
    case PduType::Set:
      return SNMP_MSG_SET;
  }
  // Reached only for a value outside the enumerators; the 0 makes SnmpMgrRequest report
  // kErrorInvalidRequest.
  return 0;
}

}  // namespace

Session::~Session() {
  if (handle_ != nullptr) snmp_sess_close(handle_);
}

OpenResult SnmpMgrOpen(std::string_view agent, std::string_view community, int timeoutMs, int retries) {
  netsnmp::ensure_library();
  const auto endpoint = parse_agent(agent);
  if (!endpoint) return {nullptr, kErrorHostNotFound};

  netsnmp_session settings;
  snmp_sess_init(&settings);
  // peer and community_copy must stay alive until snmp_sess_open returns, because settings points
  // into both strings.
  std::string peer = netsnmp::udp_endpoint(endpoint->host, endpoint->port);
  std::string community_copy(community);
  settings.version = SNMP_VERSION_1;
  settings.peername = peer.data();
  settings.community = reinterpret_cast<u_char*>(community_copy.data());
  settings.community_len = community_copy.size();
  // net-snmp counts the timeout in microseconds, so 2000 ms gives 2,000,000. A value of 0 or below
  // is raised to 1 ms, which gives 1000.
  settings.timeout = static_cast<long>(std::max(timeoutMs, 1)) * 1000L;
  settings.retries = std::max(retries, 0);

  void* handle = snmp_sess_open(&settings);
  if (handle == nullptr) return {nullptr, open_error(settings.s_snmp_errno)};
  return {std::unique_ptr<Session>(new Session(handle)), 0};
}

RequestResult SnmpMgrRequest(Session& session, PduType type, VarBindList& bindings) {
  const int command = pdu_command(type);
  if (command == 0) return {kErrorInvalidRequest};

  netsnmp::PduPtr request(snmp_pdu_create(command));
  if (!request) return {kErrorNoMemory};
  for (const VarBind& bind : bindings) {
    if (!netsnmp::add_varbind(*request, bind)) return {kErrorInvalidBindings};
  }

  netsnmp_pdu* answer = nullptr;
  // net-snmp frees the request whether or not it could be sent.
  const int status = snmp_sess_synch_response(session.handle_, request.release(), &answer);
  netsnmp::PduPtr response(answer);
  // A time-out returns before the bindings are touched, so the caller still holds the bindings it
  // sent.
  if (status == STAT_TIMEOUT) return {kErrorTimeout};
  if (status != STAT_SUCCESS || !response) return {request_error(session.handle_)};

  bindings = netsnmp::to_varbinds(response->variables);
  // An answer that carries an error status still counts as success: error stays 0 and the bindings
  // have already been replaced.
  return {0, static_cast<LONG>(response->errstat), static_cast<LONG>(response->errindex)};
}

bool SnmpMgrClose(std::unique_ptr<Session> session) {
  if (!session) return false;
  void* handle = session->handle_;
  // Clearing handle_ first keeps the Session destructor, which runs when session goes out of
  // scope, from closing the handle a second time.
  session->handle_ = nullptr;
  return snmp_sess_close(handle) == 1;
}

}  // namespace tolmira::snmp
