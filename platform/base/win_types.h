/*
 * DWORD, WORD, BYTE and the other scalar names are fixed-width aliases, so DWORD is 32 bits even
 * where unsigned long is 64 bits. WPARAM, LPARAM and LRESULT are pointer-sized, and HRESULT is
 * signed, so a failure code is negative. The constants keep their Windows values, so a code stored
 * or shown here matches what Windows code would report.
 */
#pragma once
// The Win32 scalar types and result codes that the system's code is written
// against. Only what callers test is here; add a code when a caller needs it.
#include <cstdint>

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using BOOL = int;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// BOOL is int, so a nonzero value other than 1 is true in a test but unequal to TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Win32 error codes (winerror.h values).
inline constexpr LONG ERROR_SUCCESS = 0;
// The codes are not in ascending order: ERROR_TOO_MANY_OPEN_FILES (4) and ERROR_ALREADY_ASSIGNED
// (85), among others, come late in the list, so look a code up by its name or its value rather
// than by its place.
inline constexpr LONG ERROR_INVALID_FUNCTION = 1;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_BAD_FORMAT = 11;
inline constexpr LONG ERROR_INVALID_DATA = 13;
inline constexpr LONG ERROR_NOT_READY = 21;
inline constexpr LONG ERROR_SHARING_VIOLATION = 32;
inline constexpr LONG ERROR_HANDLE_EOF = 38;
inline constexpr LONG ERROR_NOT_SUPPORTED = 50;
inline constexpr LONG ERROR_BAD_NETPATH = 53;
inline constexpr LONG ERROR_NETWORK_ACCESS_DENIED = 65;
inline constexpr LONG ERROR_BAD_NET_NAME = 67;
inline constexpr LONG ERROR_FILE_EXISTS = 80;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BROKEN_PIPE = 109;
inline constexpr LONG ERROR_DISK_FULL = 112;
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LONG ERROR_INVALID_NAME = 123;
inline constexpr LONG ERROR_DIR_NOT_EMPTY = 145;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_ALREADY_EXISTS = 183;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_INVALID_ADDRESS = 487;
inline constexpr LONG ERROR_REQUEST_ABORTED = 1235;
inline constexpr LONG ERROR_CANCELLED = 1223;
inline constexpr LONG ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr LONG ERROR_SERVICE_EXISTS = 1073;
inline constexpr LONG ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr LONG ERROR_EXCEPTION_IN_SERVICE = 1064;
inline constexpr LONG ERROR_SERVICE_MARKED_FOR_DELETE = 1072;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_BADKEY = 1010;
inline constexpr LONG ERROR_CANTOPEN = 1011;
inline constexpr LONG ERROR_CANTREAD = 1012;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_CHILD_MUST_BE_VOLATILE = 1021;
inline constexpr LONG ERROR_SESSION_CREDENTIAL_CONFLICT = 1219;
inline constexpr LONG ERROR_NOT_CONNECTED = 2250;
inline constexpr LONG ERROR_ALREADY_ASSIGNED = 85;
inline constexpr LONG ERROR_LOGON_FAILURE = 1326;
inline constexpr LONG ERROR_TIMEOUT = 1460;
inline constexpr LONG ERROR_UNSUPPORTED_TYPE = 1630;
inline constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr LONG ERROR_NOT_SAME_DEVICE = 17;
inline constexpr LONG ERROR_GEN_FAILURE = 31;
inline constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr LONG ERROR_CANT_RESOLVE_FILENAME = 1921;
inline constexpr LONG ERROR_ENVVAR_NOT_FOUND = 203;
inline constexpr LONG ERROR_DEVICE_ALREADY_REMEMBERED = 1202;
inline constexpr LONG ERROR_INVALID_DRIVE = 15;
inline constexpr LONG ERROR_NOT_LOGGED_ON = 1245;
inline constexpr LONG ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// File attributes (GetFileAttributes).
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
// Each attribute is a single bit within one DWORD; test it with a mask, as in (attributes &
// FILE_ATTRIBUTE_DIRECTORY) != 0.
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// All 32 bits are set, the value returned when attributes cannot be read. It also has the
// directory bit set, so compare against it before testing any bit.
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Windows Sockets error codes (winsock2.h values).
inline constexpr LONG WSAEINTR = 10004;
// These are LONG values, while the wake-up code passes them around as int.
inline constexpr LONG WSAEACCES = 10013;
inline constexpr LONG WSAEFAULT = 10014;
inline constexpr LONG WSAEINVAL = 10022;
inline constexpr LONG WSAEMFILE = 10024;
inline constexpr LONG WSAEWOULDBLOCK = 10035;
inline constexpr LONG WSAEMSGSIZE = 10040;
inline constexpr LONG WSAEPROTONOSUPPORT = 10043;
inline constexpr LONG WSAEAFNOSUPPORT = 10047;
inline constexpr LONG WSAEADDRINUSE = 10048;
// This is the only send failure that WalkRanges passes over, and WakeSocket::SendTo returns it for
// 0.0.0.0.
inline constexpr LONG WSAEADDRNOTAVAIL = 10049;
inline constexpr LONG WSAENETDOWN = 10050;
inline constexpr LONG WSAENETUNREACH = 10051;
inline constexpr LONG WSAENOBUFS = 10055;
inline constexpr LONG WSAECONNREFUSED = 10061;
inline constexpr LONG WSAEHOSTDOWN = 10064;
inline constexpr LONG WSAEHOSTUNREACH = 10065;
