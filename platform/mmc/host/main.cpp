// tolmira-console {CLSID}: loads the snap-in registered under the class id
// and shows its scope tree, result pane, menus and toolbar.
#include <QApplication>
#include <cstdio>
#include <string>

#include "platform/com/activation/apartment.h"
#include "platform/com/guid.h"
#include "platform/mmc/host/console_window.h"
#include "platform/mmc/testing/snapin_driver.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  const auto clsid = arguments.size() == 2 ? tolmira::com::parse_guid(arguments[1].toStdWString()) : std::nullopt;
  if (!clsid) {
    std::fprintf(stderr, "usage: tolmira-console {snap-in class id}\n");
    return 2;
  }
  CoInitialize(nullptr);
  int result = 1;
  {
    tolmira::mmc::testing::SnapinDriver driver(*clsid);
    if (!driver.created()) {
      std::fprintf(stderr, "tolmira-console: the snap-in cannot be created (0x%08X)\n",
                   static_cast<unsigned>(driver.creation_result()));
    } else if (const HRESULT hr = driver.initialize(); FAILED(hr)) {
      std::fprintf(stderr, "tolmira-console: the snap-in failed to start (0x%08X)\n", static_cast<unsigned>(hr));
    } else {
      tolmira::mmc::host::ConsoleWindow window(driver);
      window.resize(900, 600);
      window.show();
      result = QApplication::exec();
    }
  }
  CoUninitialize();
  return result;
}
