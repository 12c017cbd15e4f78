/*
 * Maps each request command to the handler that answers it, through one fixed table. A session
 * looks up each decoded request here and replies ERROR_NOT_SUPPORTED when nothing is found. The
 * fuzz entry skips commands with no handler and never passes the program-starting ones. Every
 * handler takes the context, the request and a reply that the caller has already filled, and
 * answers by changing that reply.
 */
#include "terminal/agent/handlers/agent_handlers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "protocol/agent/agent_codes.h"

namespace {

// Searched from the top, so if a command appeared twice its first entry would win. Lock and unlock
// drive share one handler, which only checks the drive letter. The handshake command is also
// listed, so it reaches HandleExecute when it arrives as a later request.
constexpr std::pair<std::int32_t, AgentHandler> kHandlers[] = {
    {AGENT_FILE_CHUNK, HandleFileChunk},
    {AGENT_GET_FILE, HandleGetFile},
    {AGENT_SEND_CHUNK, HandleSendChunk},
    {AGENT_SEND_FILE, HandleSendFile},
    {AGENT_DELETE_FILE, HandleDeleteFile},
    {AGENT_DELETE_DIRECTORY, HandleDeleteDirectory},
    {AGENT_REBOOT, HandleReboot},
    {AGENT_NUMBER_OF_DRIVES, HandleNumberOfDrives},
    {AGENT_DRIVE_GEOMETRY, HandleDriveGeometry},
    {AGENT_QUERY_USER, HandleQueryUser},
    {AGENT_LOCK_OUT_USER, HandleLockOutUser},
    {AGENT_SET_PROFILE, HandleSetProfile},
    {AGENT_LOCK_DRIVE, HandleLockDrive},
    {AGENT_UNLOCK_DRIVE, HandleLockDrive},
    {AGENT_DELETE_TREE, HandleDeleteTree},
    {AGENT_GET_PROFILE, HandleGetProfile},
    {AGENT_CANCEL_LOCKOUT, HandleCancelLockout},
    {AGENT_SET_ATTRIBUTES, HandleSetAttributes},
    {AGENT_SAVE_TREE, HandleSaveTree},
    {AGENT_HANDSHAKE_EXECUTE, HandleExecute},
    {AGENT_RESET_CPU, HandleResetCpu},
    {AGENT_MERGE_REGISTRY_FILE, HandleMergeRegistryFile},
    {AGENT_EXPORT_REGISTRY, HandleExportRegistry},
    {AGENT_EXPORT_USER_REGISTRY, HandleExportUserRegistry},
    {AGENT_MERGE_USER_REGISTRY_FILE, HandleMergeUserRegistryFile},
    {AGENT_DELETE_REGISTRY_KEY, HandleDeleteRegistryKey},
    {AGENT_DELETE_REGISTRY_VALUE, HandleDeleteRegistryValue},
    {AGENT_DELETE_REGISTRY_BRANCH, HandleDeleteRegistryBranch},
    {AGENT_RAM_SIZE, HandleRamSize},
    {AGENT_FREE_DISK_SPACE, HandleFreeDiskSpace},
    {AGENT_USER_NAME, HandleUserName},
    {AGENT_ENVIRONMENT_VARIABLE, HandleEnvironmentVariable},
    {AGENT_IMPERSONATE, HandleImpersonate},
    {AGENT_CANCEL_IMPERSONATION, HandleCancelImpersonation},
    {AGENT_APPDATA_FOLDER, HandleAppdataFolder},
    {AGENT_FILE_VERSION, HandleFileVersion},
    {AGENT_DELETE_USER_BRANCH, HandleDeleteUserBranch},
    {AGENT_SET_SYSTEM_TIME, HandleSetSystemTime},
    {AGENT_DELETE_USER_VALUE, HandleDeleteUserValue},
    {AGENT_APPEND_FILE, HandleAppendFile},
    {AGENT_DELETE_INI_SECTION, HandleDeleteIniSection},
    {AGENT_GET_NETWORK_SETTINGS, HandleGetNetworkSettings},
    {AGENT_SET_NETWORK_SETTINGS, HandleSetNetworkSettings},
    {AGENT_GET_REGISTRY_VALUE, HandleGetRegistryValue},
    {AGENT_SET_REGISTRY_VALUE, HandleSetRegistryValue},
};

}  // namespace

// A linear search over the table, which is short. It returns null for any command not listed, and
// callers must test for null before calling the result.
AgentHandler FindAgentHandler(std::int32_t command) {
  const auto found = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                  [command](const auto& entry) { return entry.first == command; });
  return found == std::end(kHandlers) ? nullptr : found->second;
}
