// Script lines on the terminal's user session and machine: lockout, user
// queries, reboot and shutdown with the pause hand-over, client settings,
// the clock, and waits on the server.

#include <array>

#include "platform/text/format.h"
#include "services/ipclient/script/script_commands.h"
#include "services/ipclient/script/script_interpreter.h"
#include "services/ipclient/script/script_pause.h"

namespace text = tolmira::text;

namespace {

// Default button value. A first argument above 7 is read as seconds instead of buttons.
constexpr long kQueryButtons = 7;
constexpr long kQuerySeconds = 120;
// Used when a second argument is given but is below 1.
constexpr long kQuerySecondsWhenBelowOne = 90;
// Replaces the seconds whatever the arguments said, whenever the object speaks protocol version 2.
constexpr long kQuerySecondsVersion2 = 122;
constexpr int kQueryErrorOnClient = -3;
// Answers 2 and 3 from PivoQueryUser postpone the script instead of failing it.
constexpr int kAnswerPostponeToLogon = 2;
constexpr int kAnswerPostponeFiveMinutes = 3;

// Waits on the server; false when the object was shut down meanwhile.
bool WaitSeconds(ScriptRun& run, long seconds) {
  // Zero or negative seconds return at once as a completed wait. Otherwise the value is converted
  // to milliseconds, so 5 becomes 5000.
  if (seconds <= 0) return true;
  return run.object.InterruptibleSleep(static_cast<unsigned long>(seconds) * 1000UL);
}

}  // namespace

// The call's result becomes the line's outcome, with code 1 given the text "Error on Client".
LineResult RunEndLockout(ScriptRun& run, LineArguments&) {
  return LineOutcome(ResultFailure(run.object.PivoCancelLockout(), {{1, L"Error on Client"}}));
}

LineResult RunLockoutUser(ScriptRun& run, LineArguments&) {
  return LineOutcome(ResultFailure(run.object.PivoLockoutUser(), {{1, L"Error on Client"}}));
}

LineResult RunLocalPause(ScriptRun& run, LineArguments& arguments) {
  std::wstring seconds;
  if (!arguments.Required(1, seconds)) return LineFailed(L"Local Pause Needs 1 Argument");
  // The wait's result is ignored, so the line succeeds even if the object was shut down during the
  // pause.
  WaitSeconds(run, ArgumentNumber(seconds));
  return LineSucceeded();
}

LineResult RunQueryUser(ScriptRun& run, LineArguments& arguments) {
  // When queries are skipped, the line succeeds without asking the user.
  if (run.skipQueries) return LineSucceeded();
  long buttons = kQueryButtons;
  long seconds = kQuerySeconds;
  std::wstring argument;
  switch (arguments.Take(1, argument)) {
    case LineArguments::Optional::failed:
      return LineFailed(arguments.Failure());
    case LineArguments::Optional::absent:
      break;
    case LineArguments::Optional::present: {
      // For "30", first is above 7, so seconds becomes 30, buttons stay 7, and a second argument
      // is never read. For "3 0", buttons become 3 and seconds 0, which turns into 90. For "0",
      // buttons stay 7.
      const long first = ArgumentNumber(argument);
      if (first > kQueryButtons) {
        seconds = first;
        break;
      }
      if (first >= 1) buttons = first;
      const LineArguments::Optional second = arguments.Take(2, argument);
      if (second == LineArguments::Optional::failed) return LineFailed(arguments.Failure());
      if (second == LineArguments::Optional::present) {
        seconds = ArgumentNumber(argument);
        if (seconds < 1) seconds = kQuerySecondsWhenBelowOne;
      }
      break;
    }
  }
  if (run.object.GetProtocolVersion() == kAgentProtocolVersion2) seconds = kQuerySecondsVersion2;

  const int answer = run.object.PivoQueryUser(buttons, seconds);
  // Answers 0 and 1 both count as success. Any answer other than 0 to 3 fails the line, and -3 is
  // given the text "Error on Client".
  if (answer == 0 || answer == 1) return LineSucceeded();
  if (answer == kAnswerPostponeToLogon) return {kScriptPostponedToLogonText, kScriptPostponedToLogon};
  if (answer == kAnswerPostponeFiveMinutes) return {kScriptPostponedFiveMinutesText, kScriptPostponedFiveMinutes};
  return LineFailed(ResultFailure(answer, {{kQueryErrorOnClient, L"Error on Client"}}));
}

LineResult RunReboot(ScriptRun& run, LineArguments&) {
  // The pause hand-over is asked for only when the next line is "PS". Thanks to the short-circuit,
  // SetupHoldvane runs only in that case.
  const bool pauseFollows = run.lookAhead == L"PS" && run.object.SetupHoldvane() == SETUP_HOLDVANE_OK;
  // The first argument is false here and true in RunShutdown.
  const int result = run.object.PivoRebootTarget(false, pauseFollows);
  if (result == 0) return LineSucceeded();
  // On a nonzero result the object disconnects before the failure is reported.
  run.object.PivoDisconnect();
  return LineFailed(ResultFailure(result, {{1, L"Error on Client"}}));
}

LineResult RunShutdown(ScriptRun& run, LineArguments&) {
  const int result = run.object.PivoRebootTarget(true, false);
  if (result == 0) return LineSucceeded();
  run.object.PivoDisconnect();
  return LineFailed(ResultFailure(result, {{1, L"Error on Client"}}));
}

LineResult RunSetClient(ScriptRun& run, LineArguments& arguments) {
  std::array<wchar_t, kPivoTextChars> message{};
  // The result and the message are not checked, so the line always succeeds.
  run.object.PivoSetClientInfo(arguments.Rest(), run.scriptPath.c_str(), message.data(),
                               static_cast<int>(message.size()));
  return LineSucceeded();
}

LineResult RunSetTime(ScriptRun& run, LineArguments&) {
  // The call's result is not checked, so the line always succeeds.
  run.object.PivoSetSystemTime();
  return LineSucceeded();
}

LineResult RunWaitLine(ScriptRun&, LineArguments&) { return LineSucceeded(); }

LineResult RunPause(ScriptRun& run, LineArguments& arguments) {
  std::wstring secondsText;
  if (!arguments.Required(1, secondsText)) return LineFailed(arguments.Failure());
  const long seconds = ArgumentNumber(secondsText);
  // On the script's first line, the pause is a local wait instead of a pause run through the
  // client.
  if (run.firstLine) {
    WaitSeconds(run, seconds);
    return LineSucceeded();
  }
  std::array<wchar_t, kPivoTextChars> message{};
  const int result = run.object.PivoPauseScript(seconds, message.data(), static_cast<long>(message.size()));
  switch (result) {
    case PAUSE_SCRIPT_OK:
      // After a pause, when more lines follow, the connection is found again by discovery from the
      // MAC and the broadcast list. A nonzero return fails the line.
      if (run.lineFollows && run.object.ConnectByDiscovery(run.object.GetMacText(), run.broadcastList) != 0) {
        return LineFailed(L"Could not reconnect to client");
      }
      return LineSucceeded();
    case PAUSE_SCRIPT_CLIENT_ERROR:
      return LineFailed(text::format(L"Client returned error: %s", message.data()));
    case PAUSE_SCRIPT_FAILED:
      return LineFailed(text::format(L"PivoPauseScript() returned error: %s", message.data()));
    default:
      // Any other pause result maps to kUnknownError.
      return LineFailed(kUnknownError);
  }
}
