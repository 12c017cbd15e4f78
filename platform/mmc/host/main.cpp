// tolmira-console [{CLSID}]: loads the snap-in registered under the class id,
// or without one the stand-alone snap-in registered as "Tolmira", and shows
// its scope tree, result pane, menus and toolbar.
#include <QApplication>
#include <cstdio>
#include <optional>

#include "platform/com/activation/apartment.h"
#include "platform/com/guid.h"
#include "platform/mmc/console/registered_snapins.h"
#include "platform/mmc/console/snapin_session.h"
#include "platform/mmc/host/console_window.h"

namespace {

constexpr const wchar_t* kTolmiraSnapin = L"Tolmira";

// The snap-in the command line names; none, with a message, when there is
// no such snap-in or the command line is wrong.
std::optional<CLSID> snapin_to_open(const QStringList& arguments) {
  if (arguments.size() == 1) {
    auto clsid = tolmira::mmc::console::find_standalone_snapin(kTolmiraSnapin);
    if (!clsid) {
      std::fprintf(stderr,
                   "tolmira-console: no Tolmira snap-in is registered in $TOLMIRA_ROOT "
                   "(register it with regsvr, or run scripts/run.sh --console)\n");
    }
    return clsid;
  }
  auto clsid = arguments.size() == 2 ? tolmira::com::parse_guid(arguments[1].toStdWString()) : std::nullopt;
  if (!clsid) std::fprintf(stderr, "usage: tolmira-console [{snap-in class id}]\n");
  return clsid;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto clsid = snapin_to_open(QApplication::arguments());
  if (!clsid) return 2;
  CoInitialize(nullptr);
  int result = 1;
  {
    using tolmira::mmc::console::ConsoleState;
    tolmira::mmc::console::SnapinSession session(tolmira::mmc::ComRef<ConsoleState>(new ConsoleState), *clsid);
    if (!session.created()) {
      std::fprintf(stderr, "tolmira-console: the snap-in cannot be created (0x%08X)\n",
                   static_cast<unsigned>(session.creation_result()));
    } else if (const HRESULT hr = session.initialize(); FAILED(hr)) {
      std::fprintf(stderr, "tolmira-console: the snap-in failed to start (0x%08X)\n", static_cast<unsigned>(hr));
    } else {
      tolmira::mmc::host::ConsoleWindow window(session);
      window.resize(900, 600);
      window.show();
      result = QApplication::exec();
    }
  }
  CoUninitialize();
  return result;
}
