#pragma once
// The error texts of the services' database interface: at most 1200
// characters each.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "platform/odbc/error.h"

inline constexpr std::size_t kMaxErrorChars = 1200;

// The first 1200 characters of the text.
std::wstring LimitErrorText(std::wstring_view text);

// The driver's messages of the error (each cut to 1200 characters), one
// after another without separator and without SQLSTATE; a message that no
// longer fits in the 1200 characters ends the text, and no part of it is
// kept.
std::wstring DiagnosticsText(const tolmira::odbc::Error& error);

// DiagnosticsText for a database error, the message of any other exception.
std::wstring ExceptionText(const std::exception& error);
