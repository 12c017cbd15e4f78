#pragma once
// The end-pause hand-over on loopback, for the tests of the hand-over and of
// the listener: a platform root whose drive C: is the terminal's disk, so
// that the real agent and the real Holdvane program see the same pause file;
// the listener of the library on a free port; and connections to it from a
// chosen loopback address, each of which stands for a host of its own.
//
// On loopback the terminal's network card is lo, whose hardware address is
// all zeros: unless a test names another, the agent answers with that MAC,
// as a terminal answers with its card's, and Holdvane reports it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/net/socket/socket.h"
#include "protocol/agent/agent_packet.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "testing/agent/agent_process.h"
#include "testing/temp_root.h"

// The MAC of lo, which Holdvane reports when the first card is lo.
inline constexpr const char* kLoopbackCardMac = "000000000000";

// An object with the client record that a script run gives it.
class HoldvaneScriptObject : public PV_IP_Obj {
 public:
  HoldvaneScriptObject() { m_clientInfo = &m_client; }
  const AGENT_PACKET& Packet() const { return m_packet; }

 private:
  tag_CLIENTINFO m_client{};
};

class HoldvaneFixture : public ::testing::Test {
 protected:
  HoldvaneFixture();
  ~HoldvaneFixture() override;

  // Starts the listener again, giving each connection `packetTime` for each
  // whole packet.
  void RestartListener(std::chrono::seconds packetTime);

  std::unique_ptr<AgentProcess> StartAgent(const char* version, const char* os, const char* mac = kLoopbackCardMac);

  // Runs PivoPauseScript on another thread once the object is connected;
  // returns when the object waits.
  std::future<std::pair<int, std::wstring>> Pause(HoldvaneScriptObject& object);

  // The network card that Holdvane reads its MAC from.
  void NameFirstCard(const wchar_t* card);

  std::wstring PauseValue(const wchar_t* section, const wchar_t* key) const;
  void SetTerminalStatus(const std::string& errorType, const std::string& message);

  // A connection to the listener from `source` (a loopback address), made
  // within `timeout`; invalid when it could not be made.
  static tolmira::net::Socket ConnectFrom(std::uint32_t source, tolmira::net::Milliseconds timeout);
  // A report sent over a connection of its own from `source`; the status of
  // the reply.
  static std::optional<std::int32_t> SendReport(std::uint32_t source, const AGENT_PACKET& packet);
  // A report of the paused terminal for `object`, naming `mac`.
  static AGENT_PACKET ReportFor(const PV_IP_Obj& object, const AgentMac& mac = {});

  tolmira::testing::TempRoot m_root;
  std::filesystem::path m_disk;
};
