// The console file: a snap-in's class id and stream written and read back
// byte for byte, through a file on disk too; files of another kind, cut
// short, too long or too large refused with their reason; and the decoder's
// fuzz entry over its corpus.
#include "platform/mmc/console/console_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/fuzz_corpus.h"
#include "testing/temp_root.h"

// Declared with C linkage so the test can call the decoder's fuzz entry point directly on each
// input of a built corpus, under the name libFuzzer looks for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tolmira::mmc::console {
namespace {

constexpr CLSID kSnapin = com::make_guid("{3C2D1E0F-5A6B-4C7D-8E9F-A0B1C2D3E4F5}");

// A fresh value on each call, so a test compares the decoded stream with a new copy of the same
// seven bytes rather than with what was encoded.
ConsoleFile Sample() { return ConsoleFile{kSnapin, {2, 0, 0, 0, 'a', 'b', 'c'}}; }

TEST(ConsoleFile, HoldsTheSnapinAndItsStream) {
  const auto bytes = encode_console_file(Sample());
  // The encoding is the fixed header followed by the stream's seven bytes, with nothing in between
  // or after.
  ASSERT_EQ(bytes.size(), kConsoleFileHeader + 7);
  // The first eight bytes are the file's magic text.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "TMCONSOL");
  const auto decoded = decode_console_file(bytes);
  ASSERT_TRUE(std::holds_alternative<ConsoleFile>(decoded));
  EXPECT_EQ(std::get<ConsoleFile>(decoded).snapin, kSnapin);
  EXPECT_EQ(std::get<ConsoleFile>(decoded).stream, Sample().stream);
}

TEST(ConsoleFile, RefusesWhatIsNotAConsoleFile) {
  const auto good = encode_console_file(Sample());
  // Copies the good encoding and applies one change, so each case differs from a valid file in one
  // place only and must fail for that reason alone.
  const auto with = [&](auto change) {
    auto bytes = good;
    change(bytes);
    return bytes;
  };
  const struct {
    std::vector<std::uint8_t> bytes;
    std::wstring reason;
  } cases[] = {
      {{}, L"The file is too short to be a console file."},
      {with([](auto& b) { b[0] = 'X'; }), L"The file is not a console file."},
      {with([](auto& b) { b[8] = 2; }), L"The console file is of a version this console cannot read."},
      {with([](auto& b) { b.pop_back(); }), L"The console file is damaged: it is cut short."},
      {with([](auto& b) { b.push_back(0); }), L"The console file is damaged: it is too long."},
      {with([](auto& b) { b[31] = 0x7F; }), L"The console file is damaged: its snap-in state is too large."},
  };
  // A refusal comes back as the wstring alternative of the variant, holding the reason meant for
  // the user.
  for (const auto& c : cases) {
    const auto decoded = decode_console_file(c.bytes);
    ASSERT_TRUE(std::holds_alternative<std::wstring>(decoded));
    EXPECT_EQ(std::get<std::wstring>(decoded), c.reason);
  }
}

TEST(ConsoleFile, IsWrittenAndReadOnDisk) {
  testing::TempRoot root;
  const auto path = root.path() / "site.tmc";
  // An empty reason means the write succeeded; no file with the .tmp suffix may be left beside the
  // target afterwards.
  EXPECT_EQ(write_console_file(path, Sample()), L"");
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  const auto read = read_console_file(path);
  ASSERT_TRUE(std::holds_alternative<ConsoleFile>(read));
  EXPECT_EQ(std::get<ConsoleFile>(read).stream, Sample().stream);
  // Both a missing file and a directory that does not exist give a non-empty reason rather than
  // throwing.
  EXPECT_TRUE(std::holds_alternative<std::wstring>(read_console_file(root.path() / "missing.tmc")));
  EXPECT_NE(write_console_file(root.path() / "no" / "such" / "dir.tmc", Sample()), L"");
}

TEST(ConsoleFileFuzzCorpus, DecoderHoldsItsPropertiesOnEveryInput) {
  // Leaves inputs shorter than the header alone; otherwise writes a length into bytes 28 to 31,
  // lowest byte first (5 becomes 05 00 00 00), one time in three a length near the 32-bit maximum,
  // else one below 40.
  const auto setLength = [](tolmira::testing::FuzzInput& input, std::mt19937& random) {
    if (input.size() < kConsoleFileHeader) return;
    const std::uint32_t length = random() % 3 == 0 ? 0xFFFFFFF0u : static_cast<std::uint32_t>(random() % 40);
    for (int i = 0; i < 4; ++i) input[28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
  };
  // Two seeds, one with a seven-byte stream and one with none, plus random inputs of the listed
  // sizes and 2000 mutations; the fixed seed gives the same corpus on every run.
  const auto corpus = tolmira::testing::build_fuzz_corpus({
      .seeds = {encode_console_file(Sample()), encode_console_file(ConsoleFile{kSnapin, {}})},
      .random_sizes = {0, 8, 31, 32, 33, 100},
      .mutations = 2000,
      .format_mutation = setLength,
      .random_seed = 20250306,
  });
  // The entry point must return 0 for every input, whether it decodes or is refused.
  for (const auto& input : corpus) EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

}  // namespace
}  // namespace tolmira::mmc::console
