#pragma once
// The status files of a client's image boot on its repository share:
//   <repository>\pxelogs\<last 8 MAC digits>.pnd  [attempts] remaining=N,
//     the boots still allowed, written by the proxy;
//   <repository>\pxelogs\<last 8 MAC digits>.log  [LOG] status=..., written
//     by the booted image ("success" when the image was written).
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kImageBootAttempts = 20;

class PxeStatusFiles {
 public:
  // The repository path without trailing backslashes and the client's MAC
  // text (its last eight characters name the files).
  PxeStatusFiles(std::wstring_view repositoryPath, std::wstring_view mac);

  const std::wstring& pendingFile() const { return pending_; }
  const std::wstring& logFile() const { return log_; }

  // The status of the ".log" file, nothing when it cannot be read.
  std::optional<std::wstring> readLogStatus() const;
  // `remaining` of a readable ".pnd" file (1 when the key is missing),
  // nothing when the file cannot be read.
  std::optional<int> readRemaining() const;
  bool writeRemaining(int remaining) const;
  // Creates the ".pnd" file with the full count of attempts.
  bool createPending() const;
  void deleteBoth() const;

 private:
  std::wstring pending_;
  std::wstring log_;
};
