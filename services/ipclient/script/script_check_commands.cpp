// Script lines that check the terminal before a change: DOC capacity and
// geometry, free space, image, operating system, RAM, user and file version.

#include <array>

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/ipclient/script/file_version_compare.h"
#include "services/ipclient/script/script_commands.h"

namespace text = tolmira::text;

namespace {

using TextBuffer = std::array<wchar_t, kPivoTextChars>;

// These are the three values PivoGetDriveGeo writes, in the order it fills them. CD multiplies all
// three, and CG matches them against the line's arguments in the order first, third, second.
struct DriveGeometry {
  int first = 0;
  int second = 0;
  int third = 0;
};

}  // namespace

// CD fails unless half the product of the three geometry values reaches the first argument. The
// product is formed in double, so large values cannot overflow int. For example, 1024, 16 and 32
// give 262144, so an argument of 262144 passes and 262145 fails.
LineResult RunConfirmDocCapacity(ScriptRun& run, LineArguments& arguments) {
  std::wstring capacity;
  if (!arguments.Required(1, capacity)) return LineFailed(arguments.Failure());
  DriveGeometry geometry;
  const int result = run.object.PivoGetDriveGeo(L'C', &geometry.first, &geometry.second, &geometry.third);
  // A non-zero result of the query ends the line. Result 1 has its own text, the connection
  // results have theirs, and anything else gives "Unknown error".
  if (result != 0) return LineOutcome(ResultFailure(result, {{1, L"Error on client"}}));
  const double available = static_cast<double>(geometry.first) * geometry.second * geometry.third * 0.5;
  if (available < static_cast<double>(ArgumentNumber(capacity))) {
    return LineFailed(L"Client has insufficient persistent storage");
  }
  return LineSucceeded();
}

// The drive is the first character of the first argument, or NUL when that argument is empty,
// which can happen only when the line ignores its errors.
LineResult RunConfirmDiskFreeSpace(ScriptRun& run, LineArguments& arguments) {
  std::wstring drive;
  std::wstring kilobytes;
  if (!arguments.Required(1, drive) || !arguments.Required(2, kilobytes)) return LineFailed(arguments.Failure());
  unsigned long free = 0;
  const int result = run.object.PivoGetFreeDiskSpace(drive.empty() ? L'\0' : drive[0], &free);
  if (result != 0) return LineOutcome(ResultFailure(result, {{1, L"Error on Client"}}));
  const long wanted = ArgumentNumber(kilobytes);
  // Once the terminal has answered, a wanted size of zero or below, or an argument without digits,
  // always passes. Otherwise the shortfall is reported: 5000 wanted with 3200 free gives "1800
  // more kbytes free space required".
  if (wanted > 0 && free < static_cast<unsigned long>(wanted)) {
    return LineFailed(text::format(L"%ld more kbytes free space required", wanted - static_cast<long>(free)));
  }
  return LineSucceeded();
}

LineResult RunConfirmDocGeometry(ScriptRun& run, LineArguments& arguments) {
  std::array<std::wstring, 3> wanted;
  for (int i = 0; i < 3; ++i) {
    if (!arguments.Required(i + 1, wanted[static_cast<std::size_t>(i)])) return LineFailed(arguments.Failure());
  }
  DriveGeometry geometry;
  const int result = run.object.PivoGetDriveGeo(L'C', &geometry.first, &geometry.second, &geometry.third);
  if (result != 0) return LineOutcome(ResultFailure(result, {{1, L"Error on client"}}));
  // The second argument is matched to the third value and the third argument to the second value.
  // With geometry 1024, 16, 32 the line must read 1024 32 16.
  if (ArgumentNumber(wanted[0]) != geometry.first || ArgumentNumber(wanted[1]) != geometry.third ||
      ArgumentNumber(wanted[2]) != geometry.second) {
    return LineFailed(L"Client has incompatible DOC geometry");
  }
  return LineSucceeded();
}

// CI passes when the terminal's image text begins with the argument, compared without case. An
// image shorter than the argument fails without any comparison.
LineResult RunConfirmImage(ScriptRun& run, LineArguments& arguments) {
  std::wstring prefix;
  if (!arguments.Required(1, prefix)) return LineFailed(arguments.Failure());
  TextBuffer image{};
  if (run.object.PivoGetImage(image.data(), static_cast<int>(image.size())) != 0) {
    return LineFailed(L"Could not determine client's image version");
  }
  const std::wstring_view imageText(image.data());
  if (imageText.size() < prefix.size() || !text::iequals(imageText.substr(0, prefix.size()), prefix)) {
    return LineFailed(text::format(L"%s fails against client's image %s", prefix, imageText));
  }
  return LineSucceeded();
}

LineResult RunConfirmOperatingSystem(ScriptRun& run, LineArguments& arguments) {
  std::wstring wanted;
  if (!arguments.Required(1, wanted)) return LineFailed(arguments.Failure());
  std::array<wchar_t, 8> os{};
  if (run.object.PivoGetOS(os.data(), static_cast<int>(os.size())) != 0) {
    return LineFailed(L"Error getting OS from client");
  }
  const std::wstring_view osText(os.data());
  // Only the first two characters of each side are compared, without case, so "nt" from the
  // terminal matches an argument "NT4". A side shorter than two characters is compared as it is.
  if (!text::iequals(osText.substr(0, 2), std::wstring_view(wanted).substr(0, 2))) {
    return LineFailed(L"Client has incompatible operating system");
  }
  return LineSucceeded();
}

// The terminal's size is divided by 1024 with integer truncation before the comparison, so 524288
// becomes 512: an argument of 512 passes and 513 fails.
LineResult RunConfirmRamSize(ScriptRun& run, LineArguments& arguments) {
  std::wstring megabytes;
  if (!arguments.Required(1, megabytes)) return LineFailed(arguments.Failure());
  unsigned long size = 0;
  const int result = run.object.PivoGetRamSize(&size);
  if (result != 0) return LineOutcome(ResultFailure(result, {{1, L"Error on client"}}));
  if (static_cast<long long>(size / 1024) < ArgumentNumber(megabytes))
    return LineFailed(L"Client has insufficient RAM");
  return LineSucceeded();
}

LineResult RunConfirmUser(ScriptRun& run, LineArguments& arguments) {
  std::wstring wanted;
  if (!arguments.Required(1, wanted)) return LineFailed(arguments.Failure());
  TextBuffer user{};
  const int result = run.object.PivoGetUsername(user.data());
  // Result 1 means nobody is logged on. Other non-zero results that are not connection results
  // give "Error on client".
  if (result != 0) return LineOutcome(ResultFailure(result, {{1, L"No user is logged-on"}}, L"Error on client"));
  // The names are compared without case, and on a mismatch the message names the user who is
  // logged on.
  if (!text::iequals(user.data(), wanted)) return LineFailed(text::format(L"Current user is %s", user.data()));
  return LineSucceeded();
}

LineResult RunConfirmVersion(ScriptRun& run, LineArguments& arguments) {
  std::wstring file;
  std::wstring op;
  std::wstring version;
  if (!arguments.Required(1, file) || !arguments.Required(2, op) || !arguments.Required(3, version)) {
    return LineFailed(arguments.Failure());
  }
  TextBuffer terminal{};
  const int result = run.object.PivoGetFileVersion(file.c_str(), terminal.data(), static_cast<int>(terminal.size()));
  if (result != 0) {
    // Every non-zero result fails the line with one of the listed texts, a connection text, or
    // else "unknown error".
    return LineOutcome(ResultFailure(result,
                                     {{-4, L"filename too long for data packet"},
                                      {-3, L"result buffer may be too small"},
                                      {1, L"version information not available for this file"},
                                      {2, L"internal allocation failure"},
                                      {3, L"internal failure"},
                                      {4, L"return buffer too small"},
                                      {5, L"file does not exist"}},
                                     L"unknown error"));
  }
  // The operator is parsed only after the terminal has answered. A line with a bad operator
  // therefore still queries the terminal, then fails with the second argument's parse text.
  const std::optional<VersionOperator> comparison = ParseVersionOperator(op);
  if (!comparison) return LineFailed(ArgumentParseError(2));
  // Both versions go through ParseFileVersion and are tested as terminal version, operator, script
  // version. The failure text is filled with the terminal's version first and the script's second.
  if (!VersionHolds(ParseFileVersion(terminal.data()), *comparison, ParseFileVersion(version))) {
    return LineFailed(text::format(VersionFailureFormat(*comparison), terminal.data(), version));
  }
  return LineSucceeded();
}
