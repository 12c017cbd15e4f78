#pragma once
// The terminals' reads of their boot files by TFTP, as a boot ROM reads
// them, on a few worker threads (each terminal's read on the same one):
// from the terminal's own address and a port of its own, a read request
// for blocks of 1,432 bytes and the file's size, one acknowledgement per
// block. Silence is met as a boot ROM meets it: the request is sent again
// 1 s and 3 s after the first while unanswered (the read is given up 4 s
// after the last), an acknowledgement again after 1 s, up to five times.
// Each terminal reads once, as its firmware does: a read refused with an
// error, never answered, or whose data stops coming or ends short of the
// file's size, is a failed boot (the firmware goes on to the next boot
// device, or stops).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace storm {

using Clock = std::chrono::steady_clock;

struct ReadOrder {
  std::uint32_t terminal = 0;
  std::uint32_t address = 0;  // the terminal's, host order
  std::uint32_t server = 0;   // the TFTP server's, host order
  std::string file;
};

// What the reads met, counted over all of them.
struct ReadCounts {
  std::atomic<std::uint64_t> refused{0};     // reads answered with an error
  std::atomic<std::uint64_t> unanswered{0};  // read requests never answered
  std::atomic<std::uint64_t> stalled{0};     // reads whose data stopped coming, or ended short
  std::atomic<std::uint64_t> resent{0};      // requests and acknowledgements sent again
  std::atomic<std::uint64_t> firstRequest{0};  // files read whole on a request sent once
};

class BootFileReads {
 public:
  // Reads of files of `fileBytes` bytes for terminals numbered below
  // `terminals`; times are counted from `start`.
  BootFileReads(std::size_t workers, std::size_t terminals, std::uint64_t fileBytes, Clock::time_point start);
  ~BootFileReads();
  BootFileReads(const BootFileReads&) = delete;
  BootFileReads& operator=(const BootFileReads&) = delete;

  void read(ReadOrder order);
  // Seconds from the start until the terminal's file was read whole; a
  // negative value while it is not.
  double doneAt(std::uint32_t terminal) const { return doneAt_[terminal].load(); }
  // Reads that ended: the file read whole, or the boot failed.
  std::size_t done() const { return done_.load(); }
  std::size_t failed() const { return failed_.load(); }
  const ReadCounts& counts() const { return counts_; }

 private:
  class Worker;

  std::vector<std::atomic<double>> doneAt_;
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> failed_{0};
  ReadCounts counts_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace storm
