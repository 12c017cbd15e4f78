/*
 * Runs the registry filter on an image's registry file with a list of exclusions and turns a
 * failed run into a message. RunRegistryFilter narrows the three paths and the exclusion names for
 * the C call and keeps its return value, error type and error code in a FilterRun.
 * FilterFailureText then looks each of these up in the tables here, filling in the path that a
 * code names.
 */
#include "console/distribution/ImageFilter.h"

#include <array>
#include <string_view>

#include "mgmt/filter/zembrel/zembrel.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace quillane::distribution {
namespace {

// String 1322 and the lines after it.
constexpr const wchar_t* kFilterFailedText =
    L"%s could not set the exclusions for the image.\nReturn Type: %s\nError Type: %s\nError Code: %i: %s";
constexpr const wchar_t* kUnknownText = L"Unknown: %i";
// Limit in bytes of the narrowed path that FitsFilterPath checks.
constexpr std::size_t kLongestPath = 259;

// The texts of the filter's return values from 0 on (1, success, is never
// shown) and of its error types.
constexpr std::array<const wchar_t*, 6> kReturnTexts{L"Failure",        L"",
                                                     L"DiscoveryBusy",  L"DiscoveryDone",
                                                     L"DiscoveryError", L"IncompleteData"};
constexpr std::array<const wchar_t*, 6> kTypeTexts{L"System", L"MGT", L"WSAErrWOL", L"WSAErrDisc", L"FtpErr", L"ExtTrap"};

// The path a code's text names.
enum class Named { none, input, output, exclusionTemplate };
struct CodeText {
  int code;
  const wchar_t* text;
  Named path;
};
constexpr std::array<CodeText, 10> kCodeTexts{{
    {4800, L"Tarnwicke.dll Missing", Named::none},
    {4801, L"In Reg File '%s' Not Found", Named::input},
    {4802, L"Could Not Read Input Reg File '%s'", Named::input},
    {4803, L"Could Not Write Output Reg File '%s'", Named::output},
    {4804, L"Out Of Buffer Memory (Input File '%s')", Named::input},
    {4805, L"Template File '%s' Not Found", Named::exclusionTemplate},
    {4806, L"Out Of Buffer Memory (Template '%s')", Named::exclusionTemplate},
    {4807, L"Could Not Write Output Reg File", Named::none},
    {4808, L"Unknown exclusion value specified", Named::none},
    {4899, L"An Unknown Error Occured During Filtering Of The Registry File", Named::none},
}};

template <std::size_t N>
std::wstring TableText(const std::array<const wchar_t*, N>& texts, int value) {
  // Values outside the table or with an empty text fall back to "Unknown: %i"; e.g. returned 1
  // gives "Unknown: 1" and type 9 gives "Unknown: 9".
  if (value >= 0 && static_cast<std::size_t>(value) < N && *texts[static_cast<std::size_t>(value)] != L'\0') {
    return texts[static_cast<std::size_t>(value)];
  }
  return tolmira::text::format(kUnknownText, value);
}

std::wstring CodeTextOf(int code, const FilterPaths& paths) {
  for (const CodeText& entry : kCodeTexts) {
    if (entry.code != code) continue;
    // The entry's text is formatted with the path it names, e.g. 4802 with input C:\img\in.reg
    // reads "Could Not Read Input Reg File 'C:\img\in.reg'".
    switch (entry.path) {
      case Named::input:
        return tolmira::text::format(entry.text, paths.input);
      case Named::output:
        return tolmira::text::format(entry.text, paths.output);
      case Named::exclusionTemplate:
        return tolmira::text::format(entry.text, paths.exclusionTemplate);
      case Named::none:
        return entry.text;
    }
  }
  // Codes missing from the table show as "Unknown: " followed by the code.
  return tolmira::text::format(kUnknownText, code);
}

}  // namespace

// The length is measured on the narrowed string, not in wide characters.
bool FitsFilterPath(const std::wstring& path) { return tolmira::text::narrow(path).size() <= kLongestPath; }

FilterRun RunRegistryFilter(const FilterPaths& paths, const std::vector<std::wstring>& exclusions) {
  const std::string input = tolmira::text::narrow(paths.input);
  const std::string output = tolmira::text::narrow(paths.output);
  const std::string exclusionTemplate = tolmira::text::narrow(paths.exclusionTemplate);
  std::vector<std::string> names;
  // The narrow strings are all built first and only then their c_str pointers collected, so no
  // later push_back can move a string under a stored pointer.
  for (const std::wstring& name : exclusions) names.push_back(tolmira::text::narrow(name));
  std::vector<const char*> list;
  for (const std::string& name : names) list.push_back(name.c_str());
  // The pointer list ends with a null entry; with no exclusions a null list is passed instead.
  list.push_back(nullptr);
  // Value-initialized, so type and code read zero if the call leaves them untouched.
  ZembrelResult result{};
  FilterRun run;
  run.returned = Zembrel(input.c_str(), output.c_str(), exclusionTemplate.c_str(), names.empty() ? nullptr : list.data(),
                         0, &result);
  run.type = result.type;
  run.code = result.code;
  return run;
}

std::wstring FilterFailureText(const std::wstring& product, const FilterRun& run, const FilterPaths& paths) {
  // The product name fills the first %s, followed by the return text, the error type text, the
  // numeric code and that code's text.
  return tolmira::text::format(kFilterFailedText, product, TableText(kReturnTexts, run.returned),
                               TableText(kTypeTexts, run.type), run.code, CodeTextOf(run.code, paths));
}

}  // namespace quillane::distribution
