/*
 * Maps Win32 error codes to the system's message texts by a linear search of a fixed table, giving
 * each text back with CRLF appended. Codes outside the table get an 'Unknown error' text with the
 * number. GetLastErrorText first turns errno into such a code through the platform layer.
 */
#include "console/util/text/ErrorText.h"

#include <array>
#include <cerrno>
#include <utility>

#include "platform/fs/errors.h"
#include "platform/text/format.h"

namespace quillane {
namespace {

// The size in the type caps the entries; more initializers than 17 will not compile.
constexpr std::array<std::pair<LONG, const wchar_t*>, 17> kTexts{{
    {0, L"The operation completed successfully."},
    {2, L"The system cannot find the file specified."},
    {3, L"The system cannot find the path specified."},
    {5, L"Access is denied."},
    {32, L"The process cannot access the file because it is being used by another process."},
    {50, L"The request is not supported."},
    {53, L"The network path was not found."},
    {67, L"The network name cannot be found."},
    {85, L"The local device name is already in use."},
    {87, L"The parameter is incorrect."},
    {161, L"The specified path is invalid."},
    {183, L"Cannot create a file when that file already exists."},
    {1219, L"Multiple connections to a server or shared resource by the same user, using more than one user "
           L"name, are not allowed. Disconnect all previous connections to the server or shared resource and "
           L"try again."},
    {1223, L"The operation was canceled by the user."},
    {1326, L"The user name or password is incorrect."},
    {2250, L"This network connection does not exist."},
    {2404, L"The device is being accessed by an active process."},
}};

}  // namespace

std::wstring GetErrorText(LONG code) {
  for (const auto& [known, text] : kTexts) {
    // The first match wins, so a duplicate code would never reach its later text.
    if (known == code) return std::wstring(text) + L"\r\n";
  }
  // For example, code 999 gives 'Unknown error 999.' followed by CRLF.
  return tolmira::text::format(L"Unknown error %d.\r\n", code);
}

std::wstring GetLastErrorText() { return GetErrorText(tolmira::fs::error_from_errno(errno)); }

}  // namespace quillane
