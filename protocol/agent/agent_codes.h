#pragma once
// Command codes and operating-system kinds of the agent wire protocol.

#include <cstdint>
#include <optional>
#include <string_view>

// Codes of the command field of an AGENT_PACKET. A reply repeats the code of
// its request.
enum AGENT_COMMAND : std::int32_t {
  AGENT_FILE_CHUNK = 300,
  AGENT_GET_FILE = 350,
  AGENT_SEND_CHUNK = 700,
  AGENT_SEND_FILE = 750,
  AGENT_DELETE_FILE = 900,
  AGENT_DELETE_DIRECTORY = 1000,
  AGENT_REBOOT = 1100,
  AGENT_NUMBER_OF_DRIVES = 1200,
  AGENT_DRIVE_GEOMETRY = 1300,
  AGENT_QUERY_USER = 1400,
  AGENT_LOCK_OUT_USER = 1500,
  AGENT_SET_PROFILE = 1600,
  AGENT_LOCK_DRIVE = 1800,
  AGENT_UNLOCK_DRIVE = 1900,
  AGENT_DELETE_TREE = 2000,
  AGENT_GET_PROFILE = 2100,
  AGENT_CANCEL_LOCKOUT = 2300,
  AGENT_SET_ATTRIBUTES = 2400,
  AGENT_SAVE_TREE = 2500,
  AGENT_HANDSHAKE_EXECUTE = 2600,
  AGENT_RESET_CPU = 2700,
  AGENT_MERGE_REGISTRY_FILE = 2800,
  AGENT_EXPORT_REGISTRY = 2900,
  AGENT_EXPORT_USER_REGISTRY = 2950,
  AGENT_MERGE_USER_REGISTRY_FILE = 2960,
  AGENT_DELETE_REGISTRY_KEY = 3000,
  AGENT_DELETE_REGISTRY_VALUE = 3100,
  AGENT_DELETE_REGISTRY_BRANCH = 3200,
  AGENT_RAM_SIZE = 3300,
  AGENT_FREE_DISK_SPACE = 3400,
  AGENT_USER_NAME = 3500,
  AGENT_ENVIRONMENT_VARIABLE = 3600,
  AGENT_IMPERSONATE = 3700,
  AGENT_CANCEL_IMPERSONATION = 3800,
  AGENT_APPDATA_FOLDER = 3900,
  AGENT_FILE_VERSION = 4000,
  AGENT_DELETE_USER_BRANCH = 4100,
  AGENT_SET_SYSTEM_TIME = 4200,
  AGENT_DELETE_USER_VALUE = 4300,
  AGENT_APPEND_FILE = 4400,
  AGENT_DELETE_INI_SECTION = 4500,
  AGENT_GET_NETWORK_SETTINGS = 4600,
  AGENT_SET_NETWORK_SETTINGS = 4700,
  AGENT_END_OF_PAUSE = 4800,
  AGENT_GET_REGISTRY_VALUE = 4900,
  AGENT_SET_REGISTRY_VALUE = 5000,
  AGENT_REFUSED = 5300,
};

// Operating-system kind of a terminal, as the handshake reports it.
enum AGENT_OS_KIND : std::int32_t {
  AGENT_OS_UNKNOWN = -1,
  AGENT_OS_NOT_LEARNT = 0,
  AGENT_OS_NT = 1,
  AGENT_OS_95 = 2,
  AGENT_OS_CE = 3,
  AGENT_OS_NW = 4,
  AGENT_OS_2K = 5,
  AGENT_OS_XP = 6,
  AGENT_OS_LX = 11,
  AGENT_OS_HP = 12,
  AGENT_OS_BD = 13,
  AGENT_OS_AT = 14,
  AGENT_OS_SN = 15,
};

// The two-letter word of a kind ("NT", "LX", ...); "??" for any value that
// names no kind.
std::string_view AgentOsKindText(std::int32_t kind);

// The kind named by a two-letter word, ignoring case; no value for any
// other text.
std::optional<AGENT_OS_KIND> AgentOsKindFromText(std::string_view word);

// Kinds of the Windows family (NT, 95, 2K, XP), whose registry and profile
// files the server reads during a version-2 handshake.
bool IsWindowsOsKind(std::int32_t kind);

// Kinds of the Unix-like family (LX, HP, BD, AT, SN).
bool IsUnixOsKind(std::int32_t kind);
