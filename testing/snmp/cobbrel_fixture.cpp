/*
 * Gives each Cobbrel test a fixture that points TMPDIR into a private root, creates the temp,
 * repository and etc folders, and sets the repository path in init_. Visual output is routed to a
 * callback that gathers texts in a process-wide list. The constructor resets the mode and empties
 * that list, so each test starts with no texts; the destructor turns visual debugging off and
 * restores TMPDIR. Free helpers read and write whole files in binary, cut log text into
 * underscore-closed blocks and CR LF lines, and match text against a digit mask.
 */
#include "testing/snmp/cobbrel_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/fs/paths/roots.h"
#include "platform/text/bounded_copy.h"

namespace cobbrel_testing {
namespace {

// Guards visual_texts against the callback adding to it while a test takes the texts out.
std::mutex visual_lock;
std::vector<std::string> visual_texts;

void RecordVisualText(const char* text) {
  const std::lock_guard guard(visual_lock);
  visual_texts.emplace_back(text);
}

}  // namespace

CobbrelTest::CobbrelTest() {
  // Both the old value and whether TMPDIR was set at all are kept, so the destructor can unset it
  // rather than set it empty.
  if (const char* old = std::getenv("TMPDIR")) {
    previous_tmpdir_ = old;
    had_tmpdir_ = true;
  }
  std::filesystem::create_directories(TempFolder());
  std::filesystem::create_directories(RepositoryFolder());
  std::filesystem::create_directories(tolmira::fs::etc_dir());
  setenv("TMPDIR", TempFolder().c_str(), 1);
  tolmira::text::copy_bounded(init_.SWREPPATH, "C:\\Repository");
  // The mode is reset to zero with the recording callback, and the texts taken next discard any
  // left over from an earlier test.
  SetMode(0, 0);
  TakeVisualTexts();
}

CobbrelTest::~CobbrelTest() {
  const VisualDebugInfo off{};
  // Visual debug is switched off before the fixture goes, so the callback stops receiving output
  // once the test is over.
  SetVisualDebug(&off);
  if (had_tmpdir_) {
    setenv("TMPDIR", previous_tmpdir_.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

void CobbrelTest::WriteLogSettings(const std::vector<std::string>& miscLines) {
  std::string text = "[Misc]\r\n";
  // Lines are joined with CR LF, so {"A=1"} gives "[Misc]\r\nA=1\r\n".
  for (const std::string& line : miscLines) text += line + "\r\n";
  WriteFile(tolmira::fs::etc_dir() / "MGTLog.ini", text);
}

void CobbrelTest::WriteRepositoryFile(std::string_view name, std::string_view text) {
  WriteFile(RepositoryFolder() / name, text);
}

void CobbrelTest::SetMode(int visual, int fileLog, int id) {
  const VisualDebugInfo mode{visual, fileLog, id, nullptr, 0, &RecordVisualText};
  SetVisualDebug(&mode);
}

std::vector<std::string> CobbrelTest::TakeVisualTexts() {
  const std::lock_guard guard(visual_lock);
  return std::exchange(visual_texts, {});
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> SplitBlocks(const std::string& content) {
  // A block ends with a line of 80 underscores and CR LF; for "x\r\n" + closing + "y", the blocks
  // are "x\r\n" + closing and "y".
  const std::string closing = std::string(80, '_') + "\r\n";
  std::vector<std::string> blocks;
  std::size_t start = 0;
  for (std::size_t end = content.find(closing); end != std::string::npos; end = content.find(closing, start)) {
    blocks.push_back(content.substr(start, end + closing.size() - start));
    start = end + closing.size();
  }
  if (start < content.size()) blocks.push_back(content.substr(start));  // an unclosed rest
  return blocks;
}

std::vector<std::string> SplitLines(std::string_view block) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // For "a\r\n\r\nb", the lines are "a", "" and "b"; text after the last CR LF is kept as a line,
  // and nothing is added after a final CR LF.
  for (std::size_t end = block.find("\r\n"); end != std::string_view::npos; end = block.find("\r\n", start)) {
    lines.emplace_back(block.substr(start, end - start));
    start = end + 2;
  }
  if (start < block.size()) lines.emplace_back(block.substr(start));
  return lines;
}

bool FitsMask(std::string_view text, std::string_view mask) {
  if (text.size() != mask.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // '?' fits any character, '#' fits only '0' to '9', and any other mask character fits only
    // itself, so "12:3#" fits "12:34" but not "12:3a".
    const bool fits = mask[i] == '?' || (mask[i] == '#' ? text[i] >= '0' && text[i] <= '9' : text[i] == mask[i]);
    if (!fits) return false;
  }
  return true;
}

}  // namespace cobbrel_testing
