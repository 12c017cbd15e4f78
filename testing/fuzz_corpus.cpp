/*
 * Builds a corpus that depends only on the plan. The seeds are moved in first, then one random
 * input is added for each planned size. Each mutation round then copies a random member already in
 * the corpus, changes it with one of four strategies and appends it. A single mt19937, seeded from
 * the plan, makes every choice, so the same plan gives the same corpus.
 */
#include "testing/fuzz_corpus.h"

#include <utility>

namespace tolmira::testing {

FuzzInput mutate(FuzzInput input, std::mt19937& random, const FormatMutation& format_mutation) {
  // Each strategy has a one-in-four chance. When no format mutation is set, the fourth case
  // returns the input unchanged.
  switch (random() % 4) {
    case 0:  // flip bits
      for (int i = 0, n = 1 + static_cast<int>(random() % 8); i < n && !input.empty(); ++i) {
        input[random() % input.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      }
      break;
    case 1:  // truncate
      // The new length falls in [0, size), so a non-empty input loses at least one byte. For
      // example, size 5 becomes a length from 0 to 4.
      input.resize(input.empty() ? 0 : random() % input.size());
      break;
    case 2:  // extend
      for (int i = 0, n = 1 + static_cast<int>(random() % 64); i < n; ++i) {
        input.push_back(static_cast<std::uint8_t>(random()));
      }
      break;
    default:
      if (format_mutation) format_mutation(input, random);
      break;
  }
  return input;
}

std::vector<FuzzInput> build_fuzz_corpus(FuzzCorpusPlan plan) {
  std::mt19937 random(plan.random_seed);
  std::vector<FuzzInput> corpus = std::move(plan.seeds);
  for (const std::size_t size : plan.random_sizes) {
    FuzzInput input(size);
    for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
    corpus.push_back(std::move(input));
  }
  for (int round = 0; round < plan.mutations && !corpus.empty(); ++round) {
    corpus.push_back(mutate(corpus[random() % corpus.size()], random, plan.format_mutation));
  }
  return corpus;
}

}  // namespace tolmira::testing
