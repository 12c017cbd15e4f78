#include "services/pxeproxy/pxe_status_files.h"

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/profile/profile.h"
#include "platform/text/format.h"
#include "services/common/file_routines.h"

namespace {

constexpr std::size_t kMacDigits = 8;
constexpr std::size_t kStatusChars = 261;
// The counter is written at every attempt and is not flushed: a crash costs
// at most the attempts since the last flush of the system (a counter lost
// whole reads as one attempt left, which ends the image boot as failed).
constexpr auto kCounterDurability = tolmira::fs::Durability::unsynced;

}  // namespace

PxeStatusFiles::PxeStatusFiles(std::wstring_view repositoryPath, std::wstring_view mac) {
  const std::wstring_view digits = mac.size() > kMacDigits ? mac.substr(mac.size() - kMacDigits) : mac;
  const std::wstring stem = tolmira::text::format(L"%s\\pxelogs\\%s", repositoryPath, digits);
  pending_ = stem + L".pnd";
  log_ = stem + L".log";
}

std::optional<std::wstring> PxeStatusFiles::readLogStatus() const {
  if (!IsFileReadable(log_)) return std::nullopt;
  return tolmira::profile::read_string(log_, L"LOG", L"status", L"", kStatusChars);
}

std::optional<int> PxeStatusFiles::readRemaining() const {
  if (!IsFileReadable(pending_)) return std::nullopt;
  return tolmira::profile::read_int(pending_, L"attempts", L"remaining", 1);
}

bool PxeStatusFiles::writeRemaining(int remaining) const {
  return tolmira::profile::write_string(pending_, L"attempts", L"remaining", std::to_wstring(remaining),
                                        tolmira::profile::Encoding::Utf8, kCounterDurability) == ERROR_SUCCESS;
}

bool PxeStatusFiles::createPending() const {
  return tolmira::fs::replace_file(pending_,
                                   tolmira::text::format("[attempts]\r\nremaining=%d\r\n", kImageBootAttempts),
                                   kCounterDurability) == ERROR_SUCCESS;
}

void PxeStatusFiles::deleteBoth() const {
  tolmira::fs::delete_file(pending_);
  tolmira::fs::delete_file(log_);
}
