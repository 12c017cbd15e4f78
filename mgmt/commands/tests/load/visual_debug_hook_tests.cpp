// The hook to the visual debug window, made when the library is loaded. The
// hook runs once per process, so each case loads the library in a child
// process of its own, after opening a window or not.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/window/window.h"

namespace {

using namespace tolmira::window;

LRESULT Ignore(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Opens a window titled `title`, loads the library and tests the output
// mode it left, in a child process; true when `expected` held there.
bool ModeAfterLoading(const wchar_t* title, const std::function<bool(const VisualDebugInfo&, HWND)>& expected) {
  const pid_t child = fork();
  if (child == 0) {
    Window window(title, Ignore);
    void* library = dlopen(DUNFREL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    VisualDebugInfo mode{};
    GetVisualDebug(&mode);
    _exit(library != nullptr && expected(mode, window.handle()) ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(VisualDebugHook, WithoutTheWindowAllOutputStaysOff) {
  EXPECT_TRUE(ModeAfterLoading(L"Another window", [](const VisualDebugInfo& mode, HWND) {
    return mode.visual == 0 && mode.fileLog == 0 && mode.window == nullptr && mode.callback == nullptr;
  }));
}

TEST(VisualDebugHook, AnOpenWindowReceivesTheOutput) {
  EXPECT_TRUE(ModeAfterLoading(L"Visual Debug Messages", [](const VisualDebugInfo& mode, HWND window) {
    return mode.visual == 1 && mode.fileLog == 0 && mode.window == window && mode.id != 0 && mode.callback != nullptr;
  }));
}

}  // namespace
