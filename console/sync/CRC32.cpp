#include "console/sync/CRC32.h"

#include <array>

#include "console/sync/CriticalSection.h"

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320;

// The table and its built flag, one per process. Every process computes the
// same entries, so each keeping its own copy is the same as sharing one.
std::array<std::uint32_t, 256> g_table{};
bool g_tableBuilt = false;

// Constructed on first use, destroyed at process exit.
CriticalSection& TableLock() {
  static CriticalSection lock;
  return lock;
}

void BuildTable() {
  CriticalSection& lock = TableLock();
  lock.Enter();
  if (!g_tableBuilt) {
    g_tableBuilt = true;
    for (std::uint32_t i = 0; i < g_table.size(); ++i) {
      std::uint32_t entry = i;
      for (int shift = 0; shift < 8; ++shift) entry = (entry & 1) != 0 ? (entry >> 1) ^ kPolynomial : entry >> 1;
      g_table[i] = entry;
    }
  }
  lock.Leave();
}

}  // namespace

CRC32::CRC32() { BuildTable(); }

std::uint32_t CRC32::Update(const std::uint8_t* block, std::uint32_t length) {
  m_length = length;
  for (std::uint32_t i = 0; i < length; ++i) m_value = (m_value >> 8) ^ g_table[(m_value & 0xFF) ^ block[i]];
  return m_value;
}
