/*
 * Checks that build_fuzz_corpus lays out the seeds first, then one random input per requested
 * size, then the mutations, and that it does so the same way each time for a fixed random seed.
 * Also checks that the format's own mutation is used.
 */
#include "testing/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolmira::testing {
namespace {

FuzzCorpusPlan Plan(FormatMutation format_mutation = {}) {
  return {.seeds = {{1, 2, 3}, {}},
          .random_sizes = {0, 5, 40},
          .mutations = 200,
          .format_mutation = std::move(format_mutation),
          .random_seed = 7};
}

TEST(FuzzCorpus, SeedsThenRandomInputsThenMutationsTheSameEveryTime) {
  const std::vector<FuzzInput> corpus = build_fuzz_corpus(Plan());
  // 2 seeds, plus 3 random sizes, plus 200 mutations.
  ASSERT_EQ(corpus.size(), 2u + 3u + 200u);
  EXPECT_EQ(corpus[0], (FuzzInput{1, 2, 3}));
  EXPECT_TRUE(corpus[1].empty());
  EXPECT_EQ(corpus[2].size(), 0u);
  EXPECT_EQ(corpus[3].size(), 5u);
  EXPECT_EQ(corpus[4].size(), 40u);
  EXPECT_EQ(build_fuzz_corpus(Plan()), corpus);
  FuzzCorpusPlan nothing;
  nothing.mutations = 10;
  // With no seeds and no random sizes there is no input to mutate, so the 10 mutations produce
  // nothing.
  EXPECT_TRUE(build_fuzz_corpus(nothing).empty()) << "nothing to mutate";
}

TEST(FuzzCorpus, TheFormatsOwnMutationIsOneOfTheChoices) {
  int calls = 0;
  const std::vector<FuzzInput> corpus = build_fuzz_corpus(Plan([&](FuzzInput& input, std::mt19937&) {
    ++calls;
    input.assign(3, 0xEE);
  }));
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(std::find(corpus.begin(), corpus.end(), FuzzInput(3, 0xEE)) != corpus.end());
}

}  // namespace
}  // namespace tolmira::testing
