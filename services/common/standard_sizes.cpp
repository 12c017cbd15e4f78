#include "services/common/standard_sizes.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

constexpr int kRamSizes[] = {16, 24, 32, 40, 48, 56, 64, 72, 80, 96, 128, 192};

constexpr int kFlashSizes[] = {4,    8,    12,   16,   24,   32,   40,   48,    56,    64,    72,
                               80,   88,   96,   112,  128,  144,  160,  192,   288,   1024,  2048,
                               3072, 4096, 5120, 6144, 7168, 8192, 9216, 10240, 11264, 12288};

// The entries are in ascending order, so the first of two equally near
// entries is the smaller.
int nearest(std::span<const int> sizes, int mb) {
  if (mb < 0) return 0;
  int best = sizes.front();
  for (const int size : sizes) {
    if (std::llabs(std::int64_t{size} - mb) < std::llabs(std::int64_t{best} - mb)) best = size;
  }
  return best;
}

}  // namespace

int RoundRamSize(int mb) { return nearest(kRamSizes, mb); }
int RoundFlashSize(int mb) { return nearest(kFlashSizes, mb); }
