/*
 * Tests SafeReleaseInterface against an object that only counts references, with the debug output
 * caught by a sink. It also tests CopyStringToCoTaskMem on a non-empty text, an empty text and a
 * null out pointer.
 */
#include "console/app/InterfaceHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/task_memory.h"
#include "platform/com/unknown.h"

namespace {

// An object that only counts its references.
struct Counted : IUnknown {
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count; }
  ULONG Release() override { return --count; }
  // The count starts at 1, as for a new object, so one release brings it to 0.
  ULONG count = 1;
};

TEST(SafeReleaseInterface, ReleasesAndClearsAFilledSlot) {
  std::vector<std::wstring> output;
  SetDebugOutputSink([&output](std::wstring_view text) { output.emplace_back(text); });
  Counted object;
  IUnknown* slot = &object;
  SafeReleaseInterface(&slot);
  EXPECT_EQ(object.count, 0u);
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(output.empty());

  // The slot is empty now, so the only effect is the debug message.
  SafeReleaseInterface(&slot);
  EXPECT_EQ(output, std::vector<std::wstring>{L"Attempted to release NULL Com pointer.\n"});
  // An empty sink restores the system log for later tests.
  SetDebugOutputSink(nullptr);
}

TEST(CopyStringToCoTaskMem, CopiesTheTextWithItsTerminator) {
  for (const std::wstring& text : {std::wstring(L"Tolmira"), std::wstring()}) {
    LPOLESTR copy = nullptr;
    ASSERT_EQ(CopyStringToCoTaskMem(text, &copy), S_OK);
    ASSERT_NE(copy, nullptr);
    // The empty text checks a buffer that holds only the terminator.
    EXPECT_EQ(std::wstring(copy), text);
    CoTaskMemFree(copy);
  }
  EXPECT_EQ(CopyStringToCoTaskMem(L"x", nullptr), E_POINTER);
}

}  // namespace
