#pragma once
// What Holdvane sends and where: the values of the pause file that the
// server left on the terminal, overridden by the command line.

#include <string>
#include <vector>

// The pause file, in the terminal's path form.
inline constexpr const wchar_t* kHoldvanePauseFile = L"c:\\Pause.ini";

struct HoldvaneParameters {
  std::string serverAddress;  // dotted; at most 15 characters are used
  long threadId = 0;          // the waiting server thread
  long interval = 0;          // seconds between connection attempts
  long attempts = 0;          // connection attempts
  long errorType = 0;         // 0 = no error
  std::string message;        // status text
};

struct HoldvaneCommandLine {
  bool help = false;     // /H or /?
  bool verbose = false;  // /V
  bool display = false;  // /D
  // The value options (/S= /P= /I= /Y= /T= /M= /E=) in their order, quotes
  // removed, each as the option letter upper-cased and its value.
  std::vector<std::pair<char, std::string>> values;
};

// Reads the arguments; options are matched without regard to case. A
// value in double or single quotes has them removed. Unknown arguments are
// ignored.
HoldvaneCommandLine ParseHoldvaneCommandLine(const std::vector<std::string>& arguments);

// The values of the pause file `file` (missing values: empty address, 0).
HoldvaneParameters ReadPauseFile(const std::wstring& file);

// Applies the value options in their order.
void ApplyCommandLine(HoldvaneParameters& parameters, const HoldvaneCommandLine& commandLine);

// The texts of the help box and of the parameter box.
std::string HoldvaneHelpText();
std::string HoldvaneParameterText(const HoldvaneParameters& parameters);
inline constexpr const char* kHoldvaneCaption = "Holdvane";
inline constexpr const char* kHoldvaneParameterCaption = "Holdvane parameter values";
