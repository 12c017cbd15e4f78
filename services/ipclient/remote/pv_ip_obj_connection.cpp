// PV_IP_Obj's life, handshake, disconnection, shutdown and hand-over state.

#include <unistd.h>

#include <chrono>
#include <cwchar>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/brantock_helpers.h"
#include "services/ipclient/remote/live_objects.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace net = tolmira::net;
namespace text = tolmira::text;

namespace {

using Clock = std::chrono::steady_clock;

constexpr net::Milliseconds kConnectTimeout{30000};
constexpr net::Milliseconds kHandshakeReplyTimeout{30000};
// Once a handshake reply has begun, a pause this long ends it: a version-2
// agent may answer with a short packet.
constexpr net::Milliseconds kHandshakeReplyGap{1000};
// How long a disconnect waits for the agent to close its side.
constexpr net::Milliseconds kDisconnectDrainTimeout{10000};
// A reply that reaches past the version field tells the version.
constexpr std::size_t kVersionFieldEnd = kAgentVersionOffset + 4;
constexpr std::uint32_t kVersionNotReceived = 0xFFFFFFFF;

net::Milliseconds until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<net::Milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? left : net::Milliseconds(0);
}

std::uint32_t version_field(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[kAgentVersionOffset + static_cast<std::size_t>(i)];
  return value;
}

}  // namespace

PV_IP_Obj::PV_IP_Obj() : m_ownerThreadId(gettid()) {
  LiveObjects().Add(this, m_ownerThreadId);
}

PV_IP_Obj::~PV_IP_Obj() {
  if (m_connected) PivoDisconnect();
  LiveObjects().Remove(this);
}

int PV_IP_Obj::PivoConnect(std::uint32_t address, const wchar_t* expectedMac, wchar_t* macOut) {
  if (expectedMac == nullptr && macOut == nullptr) return PIVO_CONNECT_NO_MAC;
  if (m_connected) PivoDisconnect();

  net::Socket socket = net::make_tcp_socket();
  if (!socket.valid()) return PIVO_CONNECT_NO_SOCKET;
  if (!net::connect_tcp(socket, address, GetAgentPort(), kConnectTimeout, &m_shutDownSignal).ok()) {
    return PIVO_CONNECT_FAILED;
  }
  LogMessage(LogLevel::activity, L"PivoConnect on IP: %S", net::ipv4_text(address));
  m_socket = std::move(socket);
  m_connected = true;
  m_address = address;

  const int result = Handshake(expectedMac, macOut);
  if (result != 0 && m_connected) PivoDisconnect();
  // The client record of a script run names where the terminal was reached,
  // so that its caller can keep an address that a search by MAC found.
  if (result == 0 && m_clientInfo != nullptr) {
    text::copy_bounded(m_clientInfo->IPADDR, std::wstring_view(text::widen(net::ipv4_text(address))));
  }
  return result;
}

int PV_IP_Obj::Handshake(const wchar_t* expectedMac, wchar_t* macOut) {
  m_packet = AGENT_PACKET{};
  m_packet.command = AGENT_HANDSHAKE_EXECUTE;
  m_packet.argument = 0;
  m_packet.version = kAgentProtocolVersion3;
  if (SendPacket() < 0) return PIVO_CONNECT_SEND_FAILED;
  if (ReceiveHandshakeReply() != 0) return PIVO_CONNECT_RECEIVE_FAILED;

  if (m_packet.status == AGENT_REFUSED) return PIVO_CONNECT_REFUSED;
  if (m_packet.version == kVersionNotReceived) {
    m_protocolVersion = kAgentProtocolVersion2;
  } else if (m_packet.version == kAgentProtocolVersion3) {
    m_protocolVersion = kAgentProtocolVersion3;
  } else {
    return PIVO_CONNECT_BAD_VERSION;
  }

  if (m_protocolVersion == kAgentProtocolVersion3) {
    m_vendorId = m_packet.vendor_id;
    m_osKind = m_packet.os_kind;
    MacText(m_packet.mac, m_macText, kMacTextChars);
  } else {
    LearnVersion2Terminal();
  }

  if (macOut != nullptr) {
    text::copy_bounded(macOut, kMacTextChars, std::wstring_view(m_macText));
    return 0;
  }
  if (!text::iequals(expectedMac, m_macText)) return PIVO_CONNECT_MAC_DIFFERS;
  text::copy_bounded(m_macText, expectedMac);
  return 0;
}

int PV_IP_Obj::ReceiveHandshakeReply() {
  // Bytes that do not arrive keep the 0xFF fill; a reply that ends before
  // the version field therefore reads as version 2.
  std::vector<std::uint8_t> bytes(kAgentPacketSize);
  std::size_t received = 0;
  std::size_t expected = kAgentPacketSize;
  const auto deadline = Clock::now() + kHandshakeReplyTimeout;
  while (received < expected) {
    const net::Milliseconds wait = received == 0 ? until(deadline) : std::min(until(deadline), kHandshakeReplyGap);
    const net::IoResult part = net::receive_some(
        m_socket, std::span(bytes).subspan(received, expected - received), wait, &m_shutDownSignal);
    if (part.status == net::IoStatus::closed) break;
    if (part.status == net::IoStatus::timeout && received > 0) break;
    if (!part.ok()) return -1;
    received += part.bytes;
    // A version-2 agent answers in its own, shorter layout.
    if (received >= kVersionFieldEnd && version_field(bytes) != kAgentProtocolVersion3) {
      expected = std::max(received, kAgentPacketSizeV2);
    }
  }
  m_packet = OverlayAgentPacket(FilledAgentPacket(0xFF), std::span(bytes.data(), received),
                                AgentLayout::version3);
  return 0;
}

void PV_IP_Obj::LearnVersion2Terminal() {
  m_osKind = AGENT_OS_UNKNOWN;
  wchar_t osText[3];
  PivoGetOS(osText, 3);

  m_vendorId = 0;
  if (IsWindowsOsKind(m_osKind)) {
    wchar_t vendor[kAgentPayloadSize] = {};
    if (PivoGetRegVal(L"HKEY_LOCAL_MACHINE\\Software\\Tolmira", L"VendorID", 1, vendor,
                      static_cast<int>(kAgentPayloadSize)) == 0) {
      m_vendorId = static_cast<std::int32_t>(std::wcstol(vendor, nullptr, 10));
    }
  }

  wchar_t mac[kAgentPayloadSize] = {};
  if (PivoGetProfile(L"Version", L"NUMBER", L"c:\\machine.ver", mac, static_cast<int>(kAgentPayloadSize)) != 0) {
    mac[0] = L'\0';
  }
  text::copy_bounded(m_macText, std::wstring_view(mac));
}

int PV_IP_Obj::PivoDisconnect() {
  if (!m_connected) return -1;
  m_socket.shutdown_send();
  // The agent closes its side once it has read the end of the requests.
  std::uint8_t drain[kAgentPacketSizeV2];
  const auto deadline = Clock::now() + kDisconnectDrainTimeout;
  while (net::receive_some(m_socket, drain, until(deadline), &m_shutDownSignal).ok()) {
  }
  m_socket.close();
  m_connected = false;
  m_address = 0;
  return 0;
}

int PV_IP_Obj::ShutDown() {
  m_shutDownSignal.interrupt();
  return 1;
}

bool PV_IP_Obj::SetState(IP_OBJ_STATE newState, IP_OBJ_STATE expected) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_state != expected) return false;
  m_state = newState;
  return true;
}

IP_OBJ_STATE PV_IP_Obj::GetState() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_state;
}
