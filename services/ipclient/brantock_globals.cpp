/*
 * Keeps the transfer settings in one GlobalTransferSettings guarded by g_lock. Each setter changes
 * one field, and GetGlobalTransferSettings copies all of them at once. The agent port is kept
 * apart in an atomic. Every text setter goes through StoreText, which checks the text before
 * taking the lock.
 */
#include "services/ipclient/brantock_globals.h"

#include <atomic>
#include <cwchar>
#include <mutex>

namespace {

// A stored text holds at most 258 characters and its terminator in the
// 260-character fields the settings were sized for.
constexpr std::size_t kLongestText = 258;

std::mutex g_lock;
GlobalTransferSettings g_settings;
// Read and written without g_lock; it starts at kDefaultAgentPort.
std::atomic<std::uint16_t> g_agentPort{kDefaultAgentPort};

// field selects the member to replace. For example, a 258-character text is stored and 1 is
// returned, while an empty or 259-character text returns 0 and leaves the member as it was.
int StoreText(std::wstring GlobalTransferSettings::*field, const wchar_t* text) {
  if (text == nullptr) return 0;
  const std::size_t length = std::wcslen(text);
  if (length == 0 || length > kLongestText) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  g_settings.*field = std::wstring(text, length);
  return 1;
}

}  // namespace

int SetGlobalUID(const wchar_t* text) { return StoreText(&GlobalTransferSettings::shareUser, text); }
int SetGlobalPWD(const wchar_t* text) { return StoreText(&GlobalTransferSettings::sharePassword, text); }
int SetGlobalDomain(const wchar_t* text) { return StoreText(&GlobalTransferSettings::shareDomain, text); }
int SetGlobalShare(const wchar_t* text) { return StoreText(&GlobalTransferSettings::share, text); }
int SetGlobalFTPServer(const wchar_t* text) { return StoreText(&GlobalTransferSettings::ftpServer, text); }
int SetGlobalFTPUID(const wchar_t* text) { return StoreText(&GlobalTransferSettings::ftpUser, text); }
int SetGlobalFTPPWD(const wchar_t* text) { return StoreText(&GlobalTransferSettings::ftpPassword, text); }
int SetDeliveryType(const wchar_t* text) { return StoreText(&GlobalTransferSettings::deliveryType, text); }
int SetBaseDirectory(const wchar_t* text) { return StoreText(&GlobalTransferSettings::baseDirectory, text); }

std::wstring GetGlobalShare() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_settings.share;
}

void SetWOL_Retries(long rounds) {
  // A zero or negative count keeps the previous value, which starts at 4.
  if (rounds <= 0) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_settings.wolRetries = rounds;
}

void SetWOL_RetryDelay(long seconds) {
  // A zero or negative delay keeps the previous value, which starts at 5 seconds.
  if (seconds <= 0) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_settings.wolRetryDelay = seconds;
}

// Copying under the lock means a concurrent setter never shows a half-made change in the copy.
GlobalTransferSettings GetGlobalTransferSettings() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_settings;
}

// Any port value is taken as given, with no range check.
void SetAgentPort(std::uint16_t port) { g_agentPort = port; }
std::uint16_t GetAgentPort() { return g_agentPort; }
