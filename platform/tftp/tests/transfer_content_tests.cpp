// The bytes a transfer sends, read block by block as a transfer reads them:
// forwards, and back to the start of a window sent again.
#include "platform/tftp/transfer_content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>

#include "testing/temp_root.h"

namespace tolmira::tftp {
namespace {

std::string Netascii(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += "\r\n";
    } else if (c == '\r') {
      out += std::string("\r\0", 2);
    } else {
      out += c;
    }
  }
  return out;
}

class TransferContentTest : public ::testing::Test {
 protected:
  TransferContent Open(const std::string& bytes, bool netascii) {
    std::ofstream(temp_.path() / "f", std::ios::binary | std::ios::trunc) << bytes;
    auto opened = OpenUnderRoot(temp_.path(), "f");
    RootFile& file = std::get<RootFile>(opened);
    return netascii ? TransferContent::Netascii(std::move(file)) : TransferContent::Octet(std::move(file));
  }

  tolmira::testing::TempRoot temp_;
};

// Reads `content` in blocks of `blockSize` as a transfer with windows of
// `window` blocks whose every second window is lost once and sent again.
std::string ReadAsATransfer(TransferContent& content, std::size_t blockSize, std::size_t window) {
  std::string sent;
  std::vector<std::uint8_t> block(blockSize);
  std::uint64_t acknowledged = 0;
  for (int round = 0;; ++round) {
    std::string windowBytes;
    bool last = false;
    for (std::uint64_t b = acknowledged; b < acknowledged + window && !last; ++b) {
      const std::size_t got = content.read(b * blockSize, block);
      windowBytes.append(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
      last = got < blockSize;
    }
    if (round % 2 == 1) continue;  // lost: the same window again
    sent += windowBytes;
    acknowledged += window;
    content.release(acknowledged * blockSize);
    if (last) return sent;
  }
}

TEST_F(TransferContentTest, NetasciiIsConvertedAsTheBlocksAreRead) {
  const std::string texts[] = {
      "",
      "plain text without breaks",
      "line1\nline2\r\nline3\r",
      std::string("\r\r\n\n\r\0x\n", 8),
      std::string(1000, '\n'),
      std::string(999, '\r') + "end",
  };
  for (const std::string& text : texts) {
    for (const std::size_t blockSize : {1, 2, 3, 7, 512}) {
      for (const std::size_t window : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << text.size() << " bytes, blocks of " << blockSize << ", window " << window);
        TransferContent content = Open(text, true);
        EXPECT_FALSE(content.size().has_value());
        EXPECT_EQ(ReadAsATransfer(content, blockSize, window), Netascii(text));
      }
    }
  }
}

TEST_F(TransferContentTest, NetasciiOfALargeFileIsConvertedInLargeReads) {
  // Reads of a block up to the largest one, the form of each line break
  // split across their ends here and there.
  std::string text;
  for (int line = 0; text.size() < 300000; ++line) {
    text += std::string(static_cast<std::size_t>(line % 97), 'x') + (line % 3 == 0 ? "\r\n" : line % 3 == 1 ? "\n" : "\r");
  }
  for (const std::size_t blockSize : {511, 8192, 65464}) {
    for (const std::size_t window : {1, 16}) {
      SCOPED_TRACE(::testing::Message() << "blocks of " << blockSize << ", window " << window);
      TransferContent content = Open(text, true);
      EXPECT_EQ(ReadAsATransfer(content, blockSize, window), Netascii(text));
    }
  }
}

TEST_F(TransferContentTest, OctetIsTheFileAsItIsWithItsSizeKnown) {
  const std::string bytes = std::string("a\r\nb\0c", 6) + std::string(3000, '\n');
  TransferContent content = Open(bytes, false);
  EXPECT_EQ(content.size(), bytes.size());
  EXPECT_EQ(ReadAsATransfer(content, 512, 4), bytes);
}

}  // namespace
}  // namespace tolmira::tftp
