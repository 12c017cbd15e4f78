/*
 * Tests of MakeUniqueFileName in a folder on the fixture's drive C:, with and without a counter.
 * The files written first take some names, so the cases show which clashes move the counter on and
 * where it ends.
 */
#include <gtest/gtest.h>

#include <limits>

#include "console/util/files/UniqueFileName.h"
#include "console/util/system/WinEx.h"
#include "util_test_support.h"

namespace quillane {
namespace {

using UniqueFileName = testing_support::DriveTest;

TEST_F(UniqueFileName, Cases) {
  Write("rep/100.tsp", "");
  Write("rep/101/keep", "");    // folder with the bare name
  Write("rep/102.cfg", "");     // second extension taken
  Write("rep/104", "");         // bare name file
  struct Case {
    const wchar_t* folder;
    DWORD start;
    const wchar_t* second;
    bool bare;
    const wchar_t* expected;
    DWORD last;
  };
  // From 100, 100.tsp is taken, giving 101. In bare mode the folder 101 also counts, giving 102,
  // and with 'cfg' as the second extension 102.cfg counts too, giving 103. The counter ends on the
  // number used. At the largest DWORD the result is empty and the counter is left alone.
  const Case cases[] = {
      {L"C:\\empty", 7, nullptr, false, L"C:\\empty\\7.tsp", 7},
      {L"C:\\empty\\", 7, nullptr, false, L"C:\\empty\\7.tsp", 7},
      {L"C:\\rep", 100, nullptr, false, L"C:\\rep\\101.tsp", 101},
      {L"C:\\rep", 100, nullptr, true, L"C:\\rep\\102.tsp", 102},
      {L"C:\\rep", 100, L"cfg", true, L"C:\\rep\\103.tsp", 103},
      {L"C:\\rep", 104, nullptr, false, L"C:\\rep\\104.tsp", 104},
      {L"C:\\rep", 104, nullptr, true, L"C:\\rep\\105.tsp", 105},
      {L"C:\\rep", std::numeric_limits<DWORD>::max(), nullptr, false, L"", std::numeric_limits<DWORD>::max()},
  };
  CWinEx win(nullptr, L"Quillane");
  for (const auto& c : cases) {
    DWORD counter = c.start;
    EXPECT_EQ(win.MakeUniqueFileName(c.folder, L"tsp", c.second, &counter, c.bare), c.expected) << c.folder << c.start;
    EXPECT_EQ(counter, c.last);
  }
}

TEST_F(UniqueFileName, WithoutCounterStartsFromTheTime) {
  const std::wstring name = MakeUniqueFileName(L"C:\\empty", L"tsp", std::nullopt, nullptr, false);
  ASSERT_TRUE(name.starts_with(L"C:\\empty\\"));
  ASSERT_TRUE(name.ends_with(L".tsp"));
  // The part after 'C:\empty\' starts with a number above zero.
  EXPECT_GT(std::stoul(name.substr(9)), 0u);
}

}  // namespace
}  // namespace quillane
