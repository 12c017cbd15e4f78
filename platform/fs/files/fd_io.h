#pragma once
// Owned file descriptors and complete reads and writes over them.
#include <cstddef>
#include <string>
#include <string_view>

namespace tolmira::fs {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  // Closes now; the errno of a failed close, else 0.
  int close();

 private:
  int fd_ = -1;
};

// Writes every byte; the errno of the failure, else 0.
int write_all(int fd, std::string_view bytes);

// Reads up to size bytes, retrying on EINTR; -1 with errno set on failure.
long read_some(int fd, char* buffer, std::size_t size);

// Appends the rest of the file to out; the errno of the failure, else 0.
int read_rest(int fd, std::string& out);

}  // namespace tolmira::fs
