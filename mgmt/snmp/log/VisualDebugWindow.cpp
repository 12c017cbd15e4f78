// The hook to the visual debug window.
#include "mgmt/snmp/log/VisualDebugWindow.h"

#include <string>

#include "mgmt/snmp/log/VisualOutput.h"
#include "platform/text/text.h"
#include "platform/window/atoms.h"

namespace {

// A global atom name holds at most 255 characters, so a longer text is cut to this length before
// the atom is added.
constexpr std::size_t kAtomNameLimit = 255;

}  // namespace

VisualDebugInfo FindVisualDebugWindow(std::int32_t id) {
  using namespace tolmira::window;
  const UINT message = RegisterWindowMessage(kVisualDebugMessageName);
  HWND found = nullptr;
  // Every top-level window is visited and each match overwrites found, so with several matching
  // titles the last one visited wins.
  EnumWindows([&](HWND hwnd) {
    if (GetWindowText(hwnd).starts_with(kVisualDebugWindowTitle)) found = hwnd;
    return true;
  });
  if (found == nullptr) return VisualDebugInfo{};
  return VisualDebugInfo{1, 0, id, found, message, &PostToVisualDebugWindow};
}

void PostToVisualDebugWindow(const char* text) {
  using namespace tolmira::window;
  if (text == nullptr) return;
  const VisualDebugInfo mode = CurrentVisualDebug();
  std::wstring name = tolmira::text::widen(text);
  if (name.size() > kAtomNameLimit) name.resize(kAtomNameLimit);
  const ATOM atom = GlobalAddAtom(name);
  if (atom == 0) return;
  // After a successful post the receiving window deletes the atom; only a failed post leaves it to
  // be deleted here.
  if (!PostMessage(mode.window, mode.message, 0, static_cast<LPARAM>(atom))) GlobalDeleteAtom(atom);
}
