// quillane_open_database_window NAME FILE: a test-only window for looking at
// the open sequence on a real screen before the console file and the
// database set-up wizard can add a database node. It shows the console host
// with the Tolmira snap-in made in this program, adds a database node NAME
// on the SQLite database FILE, and opens it and its Client Manager as a
// person's clicks would. The root must hold a registered database server
// (scripts/run.sh --setup-only prepares one).
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "platform/com/activation/apartment.h"
#include "platform/mmc/console/snapin_session.h"
#include "platform/mmc/host/console_window.h"
#include "platform/text/bounded_copy.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: quillane_open_database_window NAME SQLITE_FILE\n");
    return 2;
  }
  CoInitialize(nullptr);
  int result = 1;
  {
    using tolmira::mmc::console::ConsoleState;
    auto* scope = new CComponentData();
    tolmira::mmc::console::SnapinSession session(tolmira::mmc::ComRef<ConsoleState>(new ConsoleState), scope);
    scope->Release();
    if (FAILED(session.initialize())) {
      std::fprintf(stderr, "quillane_open_database_window: the snap-in failed to start\n");
    } else {
      session.expand(session.root());
      NODEINFO header{};
      tolmira::text::copy_bounded(header.szName, std::wstring_view(arguments[1].toStdWString()));
      header.nNodeType = NODETYPE_DATABASE;
      header.pParent = &scope->Root();
      header.nImage = 2;
      CNode* node = scope->CreateNode(&scope->Root(), &header, true, true);
      DBCONNECTINFO info;
      info.nDatabaseType = DBCONNECT_SQLITE;
      tolmira::text::copy_bounded(info.szServer, std::wstring_view(arguments[2].toStdWString()));
      node->SetConnectInfo(info, true);

      tolmira::mmc::host::ConsoleWindow window(session);
      window.resize(1000, 600);
      window.show();
      // The clicks: the database node, then its Client Manager, each once
      // the window has drawn the step before.
      const auto click = [&window](HSCOPEITEM item) {
        if (QTreeWidgetItem* shown = window.tree_item(item)) {
          shown->setExpanded(true);
          shown->treeWidget()->setCurrentItem(shown);
        }
      };
      QTimer::singleShot(0, [&] { click(node->m_hScopeItem); });
      QTimer::singleShot(300, [&] {
        if (CNode* manager = node->FindNode(NODETYPE_CLIENT_MANAGER, 0)) click(manager->m_hScopeItem);
      });
      result = QApplication::exec();
    }
  }
  CoUninitialize();
  return result;
}
