// tolmira-console [{CLSID} | FILE]: loads the snap-in registered under the
// class id, or the one a console file holds with the state it saved, or
// without an argument the stand-alone snap-in registered as "Tolmira", and
// shows its scope tree, result pane, menus and toolbar. File > Open shows
// another console file in its place. A class that is not registered as a
// snap-in is never loaded, whatever a file or the command line names.
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <variant>

#include "platform/com/activation/apartment.h"
#include "platform/com/guid.h"
#include "platform/mmc/console/console_file.h"
#include "platform/mmc/console/registered_snapins.h"
#include "platform/mmc/console/snapin_session.h"
#include "platform/mmc/host/console_window.h"
#ifdef TOLMIRA_WEB_ENGINE
#include "platform/mmc/host/web_engine_page.h"
#endif
#include "platform/text/text.h"

namespace {

using tolmira::mmc::console::ConsoleFile;

constexpr const wchar_t* kTolmiraSnapin = L"Tolmira";

// What to show: a snap-in, with the state of its console file when it
// comes from one.
struct Opening {
  ConsoleFile file;
  std::optional<std::filesystem::path> path;
};

std::optional<Opening> read_file(const std::filesystem::path& path) {
  auto read = tolmira::mmc::console::read_snapin_console_file(path);
  if (auto* reason = std::get_if<std::wstring>(&read)) {
    std::fprintf(stderr, "tolmira-console: %s: %s\n", path.c_str(), tolmira::text::narrow(*reason).c_str());
    return std::nullopt;
  }
  return Opening{std::move(std::get<ConsoleFile>(read)), path};
}

// The snap-in of that class id, when it is a registered one.
std::optional<Opening> snapin_of(const CLSID& clsid) {
  if (const std::wstring refusal = tolmira::mmc::console::snapin_refusal(clsid); !refusal.empty()) {
    std::fprintf(stderr, "tolmira-console: %s\n", tolmira::text::narrow(refusal).c_str());
    return std::nullopt;
  }
  return Opening{ConsoleFile{clsid, {}}, std::nullopt};
}

// What the command line names; none, with a message, when there is no such
// snap-in or file, or the command line is wrong.
std::optional<Opening> opening_of(const QStringList& arguments) {
  if (arguments.size() == 1) {
    auto clsid = tolmira::mmc::console::find_standalone_snapin(kTolmiraSnapin);
    if (!clsid) {
      std::fprintf(stderr,
                   "tolmira-console: no Tolmira snap-in is registered in $TOLMIRA_ROOT "
                   "(register it with regsvr, or run scripts/run.sh --console)\n");
      return std::nullopt;
    }
    return Opening{ConsoleFile{*clsid, {}}, std::nullopt};
  }
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: tolmira-console [{snap-in class id} | console file]\n");
    return std::nullopt;
  }
  if (auto clsid = tolmira::com::parse_guid(arguments[1].toStdWString())) return snapin_of(*clsid);
  return read_file(arguments[1].toStdString());
}

// Shows one console until its window closes; the console file chosen with
// File > Open, if any, is shown next.
int run_console(const Opening& opening, std::optional<Opening>& next) {
  using tolmira::mmc::console::ConsoleState;
  tolmira::mmc::console::SnapinSession session(tolmira::mmc::ComRef<ConsoleState>(new ConsoleState), opening.file.snapin);
  if (!session.created()) {
    std::fprintf(stderr, "tolmira-console: the snap-in cannot be created (0x%08X)\n",
                 static_cast<unsigned>(session.creation_result()));
    return 1;
  }
  if (const HRESULT hr = session.initialize(); FAILED(hr)) {
    std::fprintf(stderr, "tolmira-console: the snap-in failed to start (0x%08X)\n", static_cast<unsigned>(hr));
    return 1;
  }
  // A snap-in that refuses its state has said why.
  if (opening.path && FAILED(session.load_state(opening.file.stream))) return 1;
#ifdef TOLMIRA_WEB_ENGINE
  tolmira::mmc::host::ConsoleWindow window(session, nullptr, tolmira::mmc::host::make_web_engine_page());
#else
  tolmira::mmc::host::ConsoleWindow window(session);
#endif
  if (opening.path) window.set_console_file(*opening.path);
  window.resize(900, 600);
  window.show();
  const int result = QApplication::exec();
  if (window.file_to_open()) next = read_file(*window.file_to_open());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::optional<Opening> opening = opening_of(QApplication::arguments());
  if (!opening) return 2;
  CoInitialize(nullptr);
  int result = 0;
  while (opening) {
    std::optional<Opening> next;
    result = run_console(*opening, next);
    opening = std::move(next);
  }
  CoUninitialize();
  return result;
}
