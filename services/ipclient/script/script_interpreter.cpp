// Running a client script on an agent terminal: finding and connecting the
// terminal, then carrying out the [Script] lines one by one.

#include "services/ipclient/script/script_interpreter.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

#include "platform/net/address.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/script/script_commands.h"
#include "services/ipclient/script/script_file.h"
#include "services/ipclient/discovery/wake_on_lan.h"

namespace text = tolmira::text;

namespace {

// Longest single poll in InterruptibleSleep. The loop re-checks shutdown and the caller's flag at
// least this often even when nothing wakes the poll.
constexpr unsigned long kSleepStepMs = 250;
// Pause before each non-blank script line. It passes through InterruptibleSleep, so a shutdown
// during the pause ends the script.
constexpr unsigned long kLineDelayMs = 500;
// Starts at kWakeBootWait (300000 ms) and is changed by SetWakeBootWait. It is atomic because the
// setter and a running ConnectByDiscovery may touch it from different threads.
std::atomic<std::chrono::milliseconds> g_wakeBootWait{kWakeBootWait};

// The client record's address; 0 when it holds none.
std::uint32_t ClientAddress(const tag_CLIENTINFO* client) {
  // With no client record, the result is 0, the same value a missing or unparsable address gives.
  if (client == nullptr) return 0;
  // parse_ipv4 yields nothing for text that is not an IPv4 address. value_or(0) then makes the
  // caller skip the direct connect and go to discovery.
  const std::optional<std::uint32_t> address = tolmira::net::parse_ipv4(text::narrow(text::field_view(client->IPADDR)));
  return address.value_or(0);
}

}  // namespace

// Returns true when the whole time passed, and false as soon as the object is shut down or `flag`
// is set. Each pass polls the shutdown signal's descriptor for at most min(time left, 250 ms). For
// example, ms = 600 polls for 250, 250 and 100 ms and then returns true on the next pass.
bool PV_IP_Obj::InterruptibleSleep(unsigned long ms, const std::atomic<bool>* flag) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (IsShutDown() || (flag != nullptr && flag->load())) return false;
    // The time left is recomputed from the steady clock each pass, so a poll that returns early
    // does not stretch the total wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return true;
    pollfd shutdown{m_shutDownSignal.native(), POLLIN, 0};
    ::poll(&shutdown, 1, static_cast<int>(std::min<long long>(left, kSleepStepMs)));
  }
}

// Returns 0 when connected, 1 when nothing answered or shutdown cut the boot wait short, and 2
// when an address was found but PivoConnect to it failed.
int PV_IP_Obj::ConnectByDiscovery(const wchar_t* mac, const wchar_t* const* broadcastList) {
  // Handed to the discovery search so that each address found is tried at once. The search stops
  // with `reached` set when one connects.
  const auto connect = [&](std::uint32_t address) { return PivoConnect(address, mac, nullptr) == 0; };
  ReachedByMac found = DiscoverAndReachByMac(mac, broadcastList, connect);
  if (found.reached) return 0;
  // When the first search returns the PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS value, no wake is sent
  // and only a direct connect to the returned address is tried, below.
  if (found.address != PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS) {
    LogMessage(LogLevel::activity, L"Sending WOL And Allowing Client To Boot/Services To Start");
    PivoWakeClient(mac, broadcastList, false);
    // The wait ends early when the object is shut down, so that a stopping
    // service does not wait for a terminal to boot.
    if (!InterruptibleSleep(static_cast<unsigned long>(g_wakeBootWait.load().count()))) return 1;
    // The second search also logs each candidate address before trying it, because this is the
    // pass after a wake.
    found = DiscoverAndReachByMac(mac, broadcastList, [&](std::uint32_t address) {
      LogMessage(LogLevel::activity, L"Discovered IP: %S", tolmira::net::ipv4_text(address));
      return connect(address);
    });
    // An address of 0 after the wake means the terminal still did not answer (1). A nonzero
    // address that did not connect gives 2.
    if (found.address == 0) return 1;
    return found.reached ? 0 : 2;
  }
  LogMessage(LogLevel::activity, L"Discovered IP: %S", tolmira::net::ipv4_text(found.address));
  return connect(found.address) ? 0 : 2;
}

void SetWakeBootWait(std::chrono::milliseconds wait) { g_wakeBootWait = wait; }

// The broadcast list, MAC text and client record are kept on the object only for this run. Both
// exits clear the list and the record again, so no pointer to the caller's data outlives the call.
int PV_IP_Obj::PivoExecScript(const wchar_t* mac, const wchar_t* scriptPath, int skipQueries, wchar_t* message,
                              int messageSize, wchar_t** broadcastList, tag_CLIENTINFO* client) {
  m_broadcastList = broadcastList;
  text::copy_bounded(m_macText, mac);
  m_clientInfo = client;

  const std::uint32_t address = ClientAddress(client);
  // The address in the client record is tried first. Discovery and Wake-on-LAN follow only when
  // that address is missing or refuses the connection, and only if a MAC was given.
  if (address == 0 || PivoConnect(address, m_macText, nullptr) != 0) {
    LogMessage(LogLevel::activity, L"Client IP changed or client is turned off - Sending Discovery & WOL");
    if (m_macText[0] == L'\0' || ConnectByDiscovery(m_macText, m_broadcastList) != 0) {
      LogMessage(LogLevel::activity, L"%s", kScriptNotReachedMessage);
      WriteScriptMessage(message, messageSize, kScriptNotReachedMessage);
      m_broadcastList = nullptr;
      m_clientInfo = nullptr;
      return kScriptFailed;
    }
  }
  LogMessage(LogLevel::activity, L"Found Client For Script Processing IP: %s", tolmira::net::ipv4_text(m_address));

  // The message is emptied before the lines run, so a script that succeeds returns an empty
  // message.
  WriteScriptMessage(message, messageSize, L"");
  const int result = ExecScriptLines(scriptPath, skipQueries, message, messageSize);
  // Disconnects whatever the result, including when a line failed.
  PivoDisconnect();
  m_broadcastList = nullptr;
  m_clientInfo = nullptr;
  return result;
}

int PV_IP_Obj::ExecScriptLines(const wchar_t* scriptPath, int skipQueries, wchar_t* message, int messageSize) {
  const std::wstring path = scriptPath != nullptr ? scriptPath : L"";
  CSectionReader reader;
  // A value from ReadScriptLines ends the run with that result before any line is carried out.
  if (const std::optional<int> ended = ReadScriptLines(path, reader, kScriptFailed, message, messageSize)) {
    return *ended;
  }

  // ScriptRun holds the per-run state the command handlers read: the object, the script path, the
  // line number, look-ahead and the flags.
  ScriptRun run{*this, path};
  run.skipQueries = skipQueries != 0;
  run.broadcastList = m_broadcastList;
  const auto finish = [&](int result, std::wstring_view text) {
    WriteScriptMessage(message, messageSize, text);
    return result;
  };
  for (bool more = true; more;) {
    // The reader is advanced before the current line runs, so that `lookAhead` names the next
    // line's command. For example, an RB line sees "PS".
    const std::wstring line = reader.GetCurrent() != nullptr ? reader.GetCurrent() : L"";
    more = reader.Next() != 0;
    run.lineFollows = more;
    run.lookAhead = more ? SplitScriptLine(reader.GetCurrent()).command : std::wstring();
    // Blank lines are counted too, so the numbers in failure messages match the lines of the
    // [Script] section.
    ++run.lineNumber;

    if (IsShutDown()) return finish(kScriptFailed, kScriptShutdownMessage);
    if (IsBlankScriptLine(line.c_str())) continue;

    const ScriptLineHead head = SplitScriptLine(line.c_str());
    LogMessage(LogLevel::debug, L"Cmd:%s", line);
    // Unbalanced quotes end the whole script with kScriptBadQuotes, even on a line marked with
    // "*".
    if (!QuotesBalanced(head.afterCommand)) return finish(kScriptBadQuotes, kScriptBadQuotesMessage);
    if (!InterruptibleSleep(kLineDelayMs)) return finish(kScriptFailed, kScriptShutdownMessage);
    const bool pauseFollows = run.lookAhead == L"PS";
    // The pause file must be on the terminal before the line ahead of PS, typically RB, restarts
    // it. It is deleted again if this line fails.
    if (pauseFollows) WritePauseIni();

    const ScriptCommand* command = FindScriptCommand(head.command);
    LineResult outcome;
    bool ignoreErrors = false;
    if (command == nullptr) {
      outcome = LineFailed(text::format(L"Unknown command at line %d", run.lineNumber));
    } else {
      // Errors are ignored only when the line is marked and its command accepts the mark. Commands
      // that refuse the mark get the text right after the two letters, so a "*" stays in their
      // argument text.
      ignoreErrors = head.marked && command->star == StarRule::accepted;
      const bool takesMark = command->star != StarRule::refused;
      LineArguments arguments(run, takesMark ? head.afterMark : head.afterCommand, ignoreErrors);
      outcome = command->run(run, arguments);
      if (outcome.Failed()) outcome.failure = FormatLineError(command->operation, run.lineNumber, outcome.failure);
    }
    run.firstLine = false;
    // The first failure that is not ignored ends the run with the command's own scriptResult and
    // formatted message.
    if (!outcome.Failed() || ignoreErrors) continue;

    // The failure goes back as the script's message; whoever ran the script
    // logs it once, with what the script was for.
    if (pauseFollows) DeletePauseIni();
    return finish(outcome.scriptResult, outcome.failure);
  }
  return kScriptSucceeded;
}
