/*
 * Checks the rounding of RAM and flash sizes, and their alias names, on ties, negative sizes and
 * the extremes of int.
 */
#include "services/common/standard_sizes.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Case {
  int mb;
  int rounded;
};

TEST(StandardSizes, RamRoundsToTheNearestSizeTheSmallerOnATie) {
  // Ties go down: 20 is 4 away from both 16 and 24 and gives 16, and 112 is 16 away from both 96
  // and 128 and gives 96.
  const Case cases[] = {{-1, 0},   {0, 16},   {20, 16},  {21, 24},   {100, 96},     {112, 96},
                        {113, 128}, {160, 128}, {161, 192}, {1000, 192}, {INT_MAX, 192}, {INT_MIN, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundRamSize(c.mb), c.rounded) << c.mb;
    EXPECT_EQ(NearestRamSize(c.mb), c.rounded) << c.mb;
  }
}

TEST(StandardSizes, FlashRoundsToTheNearestSizeTheSmallerOnATie) {
  // 656 is 368 away from both 288 and 1024 and gives 288; 657 is nearer 1024.
  const Case cases[] = {{-5, 0},    {0, 4},     {6, 4},       {7, 8},        {104, 96},
                        {240, 192}, {656, 288}, {657, 1024},  {1536, 1024},  {1537, 2048},
                        {12288, 12288}, {100000, 12288}, {INT_MAX, 12288}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundFlashSize(c.mb), c.rounded) << c.mb;
    EXPECT_EQ(NearestFlashSize(c.mb), c.rounded) << c.mb;
  }
}

}  // namespace
