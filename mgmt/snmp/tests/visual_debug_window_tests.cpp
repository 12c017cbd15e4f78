// The hook to the visual debug window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/VisualDebugWindow.h"
#include "testing/snmp/cobbrel_fixture.h"
#include "platform/text/text.h"
#include "platform/window/atoms.h"
#include "platform/window/message_loop.h"

namespace cobbrel_testing {
namespace {

using namespace tolmira::window;
using VisualDebugWindow = CobbrelTest;

// A viewer window: takes each text out of its atom and deletes the atom.
struct Viewer {
  // loop and texts are declared before window, so both exist when the window and its handler
  // capture them, and they outlive the window on destruction.
  explicit Viewer(std::wstring_view title)
      : window(title,
               [this](HWND, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
                 const ATOM atom = static_cast<ATOM>(lparam);
                 EXPECT_EQ(wparam, 0u);
                 EXPECT_EQ(message, RegisterWindowMessage(L"Visual_DEBUG"));
                 // Each message carries one text as a global atom in lparam; the viewer deletes it
                 // after reading, so no atom outlives delivery.
                 texts.push_back(tolmira::text::narrow(GlobalGetAtomName(atom).value_or(L"<no atom>")));
                 GlobalDeleteAtom(atom);
                 return 0;
               },
               &loop) {}

  MessageLoop loop;
  std::vector<std::string> texts;
  Window window;
};

TEST_F(VisualDebugWindow, NoWindowLeavesTheOutputOff) {
  // A window titled only "Visual Debug" is not taken as a viewer, so every field of the result
  // stays off or null.
  Window other(L"Visual Debug", [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  const VisualDebugInfo mode = FindVisualDebugWindow(5);
  EXPECT_EQ(mode.visual, 0);
  EXPECT_EQ(mode.fileLog, 0);
  EXPECT_EQ(mode.id, 0);
  EXPECT_EQ(mode.window, nullptr);
  EXPECT_EQ(mode.callback, nullptr);
}

TEST_F(VisualDebugWindow, TextsArriveAsAtomsOfTheRegisteredMessage) {
  Viewer older(L"Visual Debug Messages");
  // With two viewers, the newest title ("- 2") is chosen, and the older one receives nothing.
  Viewer newest(L"Visual Debug Messages - 2");
  const VisualDebugInfo mode = FindVisualDebugWindow(7);
  EXPECT_EQ(mode.visual, 1);
  EXPECT_EQ(mode.fileLog, 0);
  EXPECT_EQ(mode.id, 7);
  EXPECT_EQ(mode.window, newest.window.handle());
  EXPECT_EQ(mode.message, RegisterWindowMessage(L"Visual_DEBUG"));
  SetVisualDebug(&mode);

  // The two calls arrive as four texts headed "Dunfrel (7):" (12 characters); texts[0] is a header
  // and texts[2] goes unchecked. CRLF becomes two spaces, and a text is cut at 255 characters, so
  // the 400 x's keep 243.
  DebugLog("first\r\nsecond");
  DebugLog(std::string(400, 'x').c_str());
  ASSERT_TRUE(newest.loop.dispatch_pending());
  ASSERT_EQ(newest.texts.size(), 4u);
  EXPECT_TRUE(newest.texts[0].starts_with("Dunfrel (7):DEBUG (")) << newest.texts[0];
  EXPECT_EQ(newest.texts[1], "Dunfrel (7):first  second");
  EXPECT_EQ(newest.texts[3], "Dunfrel (7):" + std::string(255 - 12, 'x'));
  EXPECT_TRUE(older.texts.empty());
  EXPECT_EQ(GlobalFindAtom(L"Dunfrel (7):first  second"), 0);
}

// The mode still names the destroyed viewer's window; a text posted to it must leave no atom
// behind.
TEST_F(VisualDebugWindow, ATextForAWindowThatIsGoneLeavesNoAtom) {
  VisualDebugInfo mode{};
  {
    Viewer viewer(L"Visual Debug Messages");
    mode = FindVisualDebugWindow(0);
  }
  SetVisualDebug(&mode);
  DebugLog("nobody listens");
  EXPECT_EQ(GlobalFindAtom(L"nobody listens"), 0);
}

}  // namespace
}  // namespace cobbrel_testing
