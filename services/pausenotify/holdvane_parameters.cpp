/*
 * Builds what Holdvane sends. ReadPauseFile loads the values from the INI pause file, and
 * ParseHoldvaneCommandLine collects switches and value options. ApplyCommandLine then lays the
 * options over the file's values in order, so the last option for a letter wins. Both paths cut
 * the server address to 15 characters. The text functions give the help text and a dump of the
 * values in the pause file's key=value layout.
 */
#include "services/pausenotify/holdvane_parameters.h"

#include <cctype>
#include <cstdlib>

#include "platform/profile/profile.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

// 15 is the length of the longest dotted address, as in 255.255.255.255.
constexpr std::size_t kAddressChars = 15;

std::string upper(std::string text) {
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A value whose first character is a quote loses it and its partner (the
// last quote of the same kind); other quotes stay.
std::string unquoted(const std::string& value) {
  if (value.empty() || (value.front() != '"' && value.front() != '\'')) return value;
  // The partner is the last quote of the same kind. For example, 'it's' gives it's, and "a"b gives
  // ab.
  const std::size_t close = value.rfind(value.front());
  // With a lone opening quote, as in "abc, only that quote is dropped.
  if (close == 0) return value.substr(1);
  return value.substr(1, close - 1) + value.substr(close + 1);
}

// Base 10. Text with no leading digits gives 0, and trailing text is ignored, so "15s" gives 15.
long number(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

HoldvaneCommandLine ParseHoldvaneCommandLine(const std::vector<std::string>& arguments) {
  HoldvaneCommandLine commandLine;
  for (const std::string& argument : arguments) {
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) continue;
    // Only the second character names the option, upper-cased so /s= and /S= match alike.
    const std::string option = upper(argument.substr(1, 1));
    // A two-character argument is a switch. Unknown letters are dropped, and so is a value letter
    // given without "=", such as /S.
    if (argument.size() == 2) {
      if (option == "H" || option == "?") commandLine.help = true;
      if (option == "V") commandLine.verbose = true;
      if (option == "D") commandLine.display = true;
      continue;
    }
    // A value option needs '=' as its third character and one of these letters, so "/Sx=1" is
    // skipped. 'E' is stored but has no effect later.
    if (argument[2] != '=' || std::string("SPIYTME").find(option[0]) == std::string::npos) continue;
    // "/M=" stores an empty value.
    commandLine.values.emplace_back(option[0], unquoted(argument.substr(3)));
  }
  return commandLine;
}

HoldvaneParameters ReadPauseFile(const std::wstring& file) {
  namespace profile = tolmira::profile;
  HoldvaneParameters parameters;
  parameters.serverAddress = tolmira::text::narrow(profile::read_string(file, L"SERVER", L"IPADDRESS"));
  parameters.threadId = profile::read_int(file, L"SERVER", L"PID", 0);
  parameters.interval = profile::read_int(file, L"SERVER", L"PKTINT", 0);
  parameters.attempts = profile::read_int(file, L"SERVER", L"PKTRTY", 0);
  parameters.errorType = profile::read_int(file, L"STATUS", L"ERRORTYPE", 0);
  parameters.message = tolmira::text::narrow(profile::read_string(file, L"STATUS", L"ERRMSG"));
  // The address is cut to 15 characters. resize with min never lengthens it.
  parameters.serverAddress.resize(std::min(parameters.serverAddress.size(), kAddressChars));
  return parameters;
}

void ApplyCommandLine(HoldvaneParameters& parameters, const HoldvaneCommandLine& commandLine) {
  for (const auto& [option, value] : commandLine.values) {
    switch (option) {
      case 'S':
        // The command-line address is cut the same way as the file's.
        parameters.serverAddress = value.substr(0, kAddressChars);
        break;
      case 'P':
        // A value with no digits, such as "/P=abc", sets 0.
        parameters.threadId = number(value);
        break;
      case 'I':
        parameters.interval = number(value);
        break;
      case 'Y':
        parameters.attempts = number(value);
        break;
      case 'T':
        parameters.errorType = number(value);
        break;
      case 'M':
        parameters.message = value;
        break;
      // Only the letters kept by ParseHoldvaneCommandLine reach here, so 'E' is the only other
      // case.
      default:  // /E is accepted and ignored
        break;
    }
  }
}

std::string HoldvaneHelpText() {
  return "Holdvane - version 1.0\n"
         "\n"
         "Sends an 'Holdvane' packet to the Tolmira Server.\n"
         "It uses either command line parameters or a configuration file\n"
         "to determine what to send to where.\n"
         "\n"
         "Command line parameters:\n"
         "/H or /?  -  Show the help.\n"
         "/S=<dotted quad ip address> - defines the server to respond to\n"
         "/P=<number>  - the process id of the waiting process on the server\n"
         "/I=<number>  - how long to wait between connection attempts\n"
         "/Y=<number>  - how many times to attempt to connect to the server\n"
         "/T=<number>  - the status number of the previous command\n"
         "/M=\"<error string>\" - the status string to report\n"
         "\n"
         "Configuration file:\n"
         "Name: /Pause.ini\n"
         "Sample Format\n"
         "[SERVER]\n"
         "IPADDRESS=123.123.123.123\n"
         "PID=42\n"
         "PKTINT=15\n"
         "PKTRTY=3\n"
         "[STATUS]\n"
         "ERRORTYPE=0\n"
         "ERRMSG=\"no error\"";
}

std::string HoldvaneParameterText(const HoldvaneParameters& parameters) {
  using tolmira::text::format;
  // The keys match the pause file's, and the last line has no trailing newline. Each long is cast
  // to int to match %d.
  return std::string("Parameters read or received by Holdvane\n") +
         format("%s=%s\n", "IPADDRESS", parameters.serverAddress) +
         format("%s=%d\n", "PID", static_cast<int>(parameters.threadId)) +
         format("%s=%d\n", "PKTINT", static_cast<int>(parameters.interval)) +
         format("%s=%d\n", "PKTRTY", static_cast<int>(parameters.attempts)) +
         format("%s=%d\n", "ERRORTYPE", static_cast<int>(parameters.errorType)) +
         format("%s=%s", "ERRMSG", parameters.message);
}
