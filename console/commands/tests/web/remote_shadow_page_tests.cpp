// Remote shadowing in the console window: the client's remote-control page,
// served over HTTP on a loopback address at port 5800, is loaded into the
// result pane's web view and its title read from there; the next selection
// shows the list again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWebEngineView>
#include <fstream>

#include "console/commands/tests/client_commands_fixture.h"
#include "platform/mmc/host/console_window.h"
#include "platform/mmc/host/web_engine_page.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "testing/process/child_process.h"

namespace {

namespace fs = std::filesystem;

// The web engine runs as root here, without a sandbox and without a GPU;
// set before the engine starts with the first page.
[[maybe_unused]] const bool kWebEngineSettings = [] {
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 1);
  return true;
}();

// An address of the loopback network that no other test serves, one per
// engine, since the two run side by side.
std::string TerminalAddress(tolmira::odbc::Engine engine) {
  return engine == tolmira::odbc::Engine::sqlite ? "127.0.0.39" : "127.0.0.40";
}

// Processes the window's events until `done` or thirty seconds (the web
// engine starts slowly on a loaded machine).
bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 30000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

class RemoteShadowPageTest : public result_testing::ClientCommandsTest {
 protected:
  void SetUp() override {
    ClientCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path site = root_.path() / "site";
    fs::create_directories(site);
    std::ofstream(site / "index.html") << "<html><head><title>Alpha remote control</title></head><body>VNC</body></html>";
    server_ = std::make_unique<tolmira::testing::ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", "-u", "-m", "http.server", "5800", "--bind", TerminalAddress(engine()), "--directory",
        site.string()});
    ASSERT_TRUE(server_->read_line(std::chrono::seconds(10)).has_value());  // "Serving HTTP on ..."
    db().execute(L"UPDATE CLIENTS SET IPADDR = ? WHERE CLMACADD = ?",
                 {tolmira::text::widen(TerminalAddress(engine())), std::wstring(result_testing::kAlphaMac)});
    tolmira::registry::Key product;
    product.create(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira");
    product.set_string(L"VNCPath", L"/usr/bin/vncviewer");
  }
  void TearDown() override {
    server_.reset();
    ClientCommandsTest::TearDown();
  }

  std::unique_ptr<tolmira::testing::ChildProcess> server_;
};

TEST_P(RemoteShadowPageTest, TheClientsPageIsShownOnceInTheResultPane) {
  tolmira::mmc::host::ConsoleWindow window(*driver_, nullptr, tolmira::mmc::host::make_web_engine_page());
  window.show();
  QApplication::processEvents();
  auto* view = window.findChild<QWebEngineView*>(QStringLiteral("webView"));
  auto* pane = window.findChild<QStackedWidget*>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(pane, nullptr);

  ASSERT_EQ(Pane().RemoteShadow(alpha_), S_OK);
  // The window follows the snap-in's selection when it next draws itself,
  // as after the command of a context menu: here the user's click on the
  // client in the list.
  auto* list = window.findChild<QTreeWidget*>(QStringLiteral("resultList"));
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->topLevelItemCount(), 0);
  list->topLevelItem(0)->setSelected(true);
  ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("Alpha remote control"); }))
      << view->title().toStdString() << " " << view->url().toString().toStdString();
  EXPECT_EQ(view->url().toString(), QString::fromStdString("http://" + TerminalAddress(engine()) + ":5800/"));
  EXPECT_EQ(pane->currentWidget(), view);

  // The next selection of the group shows its list again.
  window.findChild<QTreeWidget*>(QStringLiteral("scopeTree"))->setCurrentItem(window.tree_item(Item(manager_)));
  QApplication::processEvents();
  window.findChild<QTreeWidget*>(QStringLiteral("scopeTree"))->setCurrentItem(window.tree_item(Item(north_)));
  ASSERT_TRUE(WaitUntil([&] { return pane->currentWidget() != view; }));
  EXPECT_EQ(pane->currentWidget()->objectName(), QStringLiteral("resultList"));
}

TOLMIRA_DB_TEST_SUITE(RemoteShadowPageTest);

}  // namespace
