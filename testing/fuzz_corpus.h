#pragma once
// The corpus that a decoder's fuzz entry runs over in every build, without
// libFuzzer: the format's seed inputs, random inputs of the lengths where the
// format changes, and mutations of both.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace tolmira::testing {

using FuzzInput = std::vector<std::uint8_t>;

// A mutation that knows the format: it changes a field that the decoder
// reads (a length, a payload), which random bit flips seldom reach.
using FormatMutation = std::function<void(FuzzInput& input, std::mt19937& random)>;

// One mutation of `input`, chosen at random: flipped bits, a truncation,
// random bytes appended, or the format's own mutation.
FuzzInput mutate(FuzzInput input, std::mt19937& random, const FormatMutation& format_mutation);

struct FuzzCorpusPlan {
  std::vector<FuzzInput> seeds;           // well-formed inputs of the format
  std::vector<std::size_t> random_sizes;  // one random input of each length
  int mutations = 0;                      // mutated copies of corpus members added
  FormatMutation format_mutation;
  std::uint32_t random_seed = 0;          // the same plan always gives the same corpus
};

// The seeds, then the random inputs, then the mutations, each of a member
// already in the corpus (so mutations pile up).
std::vector<FuzzInput> build_fuzz_corpus(FuzzCorpusPlan plan);

}  // namespace tolmira::testing
