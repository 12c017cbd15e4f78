/*
 * Exercises the process-wide message and atom tables; the tests share them, so each test releases
 * the atoms it adds.
 */
#include "platform/window/atoms.h"

#include <gtest/gtest.h>

namespace tolmira::window {
namespace {

TEST(RegisteredMessages, TheSameNameGivesTheSameId) {
  const UINT id = RegisterWindowMessage(L"Visual_DEBUG");
  EXPECT_GE(id, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(L"visual_debug"), id);
  EXPECT_NE(RegisterWindowMessage(L"Another message"), id);
  EXPECT_EQ(RegisterWindowMessage(L""), 0u);
}

TEST(GlobalAtoms, NamesAreCountedFoundAndReleased) {
  const ATOM atom = GlobalAddAtom(L"Debug text");
  ASSERT_NE(atom, 0);
  EXPECT_GE(atom, 0xC000);
  EXPECT_EQ(GlobalGetAtomName(atom), L"Debug text");
  EXPECT_EQ(GlobalAddAtom(L"DEBUG TEXT"), atom);
  EXPECT_EQ(GlobalFindAtom(L"debug text"), atom);

  // Two adds hold two references, so the first delete keeps the name.
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalGetAtomName(atom), L"Debug text");
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalGetAtomName(atom), std::nullopt);
  EXPECT_EQ(GlobalFindAtom(L"Debug text"), 0);
  // Once freed the atom is unknown, and deleting it again returns it unchanged.
  EXPECT_EQ(GlobalDeleteAtom(atom), atom);
}

TEST(GlobalAtoms, NamesMustBeOneTo255Characters) {
  struct Case {
    std::size_t length;
    bool accepted;
  };
  // 0 and 256 lie just outside the accepted 1 to 255 range.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{255, true}, Case{256, false}}) {
    const ATOM atom = GlobalAddAtom(std::wstring(c.length, L'x'));
    EXPECT_EQ(atom != 0, c.accepted) << c.length;
    if (atom != 0) GlobalDeleteAtom(atom);
  }
  // 0x1234 lies below 0xC000, the first atom id.
  EXPECT_EQ(GlobalGetAtomName(0x1234), std::nullopt);
}

TEST(GlobalAtoms, AReleasedIdIsReusedForANewName) {
  const ATOM first = GlobalAddAtom(L"first");
  GlobalDeleteAtom(first);
  const ATOM second = GlobalAddAtom(L"second");
  // The freed slot is the lowest free one, so the next new name gets the same id.
  EXPECT_EQ(second, first);
  EXPECT_EQ(GlobalGetAtomName(second), L"second");
  GlobalDeleteAtom(second);
}

}  // namespace
}  // namespace tolmira::window
