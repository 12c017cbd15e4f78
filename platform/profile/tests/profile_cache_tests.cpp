// A file read once for many keys: every way the file can change after its
// document was kept is seen by the next read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_map.h"
#include "platform/profile/profile.h"
#include "testing/temp_root.h"

namespace tolmira::profile {
namespace {

class ProfileCache : public ::testing::Test {
 public:  // the cases below change the file through the fixture
  ProfileCache() {
    fs::make_directories(L"C:\\cfg");
    fs::replace_file(file_, "[Settings]\r\nName=first\r\nOther=kept\r\n");
    path_ = *fs::map_path(file_);
    settle();
  }
  // Sets the file's modification time an hour back, so that its document
  // is kept when it is read.
  void settle() {
    std::filesystem::last_write_time(path_, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  // Writes the bytes over the file in place (its inode stays).
  void overwrite(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::in | std::ios::out) << bytes;
  }

  testing::TempRoot temp_;
  const std::wstring file_ = L"C:\\cfg\\kept.ini";
  std::filesystem::path path_;
};

TEST_F(ProfileCache, AChangedFileIsReadAgain) {
  const struct {
    const char* change;
    std::function<void(ProfileCache&)> make;
    const wchar_t* expected;
  } cases[] = {
      {"a key written", [](ProfileCache& t) { write_string(t.file_, L"Settings", L"Name", L"other"); }, L"other"},
      {"replaced by a file of the same size, its time set back",
       [](ProfileCache& t) {
         fs::replace_file(t.file_, "[Settings]\r\nName=third\r\nOther=kept\r\n");
         t.settle();
       },
       L"third"},
      {"written over in place to the same size, its time set back",
       [](ProfileCache& t) {
         t.overwrite("[Settings]\r\nName=forth\r\n");
         t.settle();
       },
       L"forth"},
      {"written over in place with its time kept",
       [](ProfileCache& t) {
         const auto time = std::filesystem::last_write_time(t.path_);
         t.overwrite("[Settings]\r\nName=fifth\r\n");
         std::filesystem::last_write_time(t.path_, time);
       },
       L"fifth"},
      {"removed", [](ProfileCache& t) { std::filesystem::remove(t.path_); }, L"<default>"},
  };
  for (const auto& c : cases) {
    settle();
    EXPECT_EQ(read_string(file_, L"Settings", L"Other", L"<default>"), L"kept") << c.change;
    const std::wstring before = read_string(file_, L"Settings", L"Name");
    c.make(*this);
    EXPECT_EQ(read_string(file_, L"Settings", L"Name", L"<default>"), c.expected) << c.change;
    EXPECT_NE(read_string(file_, L"Settings", L"Name", L"<default>"), before) << c.change;
  }
}

TEST_F(ProfileCache, AFileChangedJustNowIsReadEveryTime) {
  fs::replace_file(file_, "[Settings]\r\nName=one\r\n");
  EXPECT_EQ(read_string(file_, L"Settings", L"Name"), L"one");
  // Written again within the same clock tick, to the same size: the file's
  // times alone could not tell.
  fs::replace_file(file_, "[Settings]\r\nName=two\r\n");
  EXPECT_EQ(read_string(file_, L"Settings", L"Name"), L"two");
  overwrite("[Settings]\r\nName=six\r\n");
  EXPECT_EQ(read_string(file_, L"Settings", L"Name"), L"six");
}

}  // namespace
}  // namespace tolmira::profile
