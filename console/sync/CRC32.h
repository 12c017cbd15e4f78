#pragma once
// The running CRC-32 by which package synchronisation compares files: the
// reflected IEEE 802.3 polynomial 0xEDB88320 over a 256-entry table that all
// objects share, built once by the first object constructed. The value starts
// at 0 and is never inverted, so "abc" gives 0xCA6598D0 (the usual CRC-32,
// with an inversion before and after, gives 0x352441C2).
#include <cstdint>

class CRC32 {
 public:
  // Both fields 0; builds the shared table unless it is built already.
  CRC32();
  virtual ~CRC32() = default;

  // Folds `length` bytes of `block` into the running value and returns it;
  // successive calls go on from the value the last one left. A block of
  // length 0 (which may be null) leaves the value as it is.
  std::uint32_t Update(const std::uint8_t* block, std::uint32_t length);

  std::uint32_t Value() const { return m_value; }
  // The length of the block given to the last Update.
  std::uint32_t LastLength() const { return m_length; }

 private:
  std::uint32_t m_value = 0;
  std::uint32_t m_length = 0;
};
