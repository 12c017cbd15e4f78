// The window's menus: the context menu of a scope item, that of the
// selected result items, and the Action menu, which holds the selection's.
// Each is made anew at every opening: the snap-in's items, then the verbs
// the snap-in offers at that moment for what the menu is about (Rename and
// Delete, Refresh, Properties), each entry an action of that menu alone
// (an action shared between menus would leave the accessibility interface
// a stale entry once the first menu is gone). The Properties key does what
// the menu's Properties does.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>

#include "platform/mmc/host/console_window.h"

namespace tolmira::mmc::host {
namespace {

struct VerbEntry {
  bool offered;
  const char* text;
  std::function<void()> act;
};

// The entries offered, after a separator when the menu holds something.
void add_verb_group(QMenu& menu, std::initializer_list<VerbEntry> entries) {
  bool separated = menu.isEmpty();
  for (const VerbEntry& entry : entries) {
    if (!entry.offered) continue;
    if (!separated) menu.addSeparator();
    separated = true;
    QObject::connect(menu.addAction(QString::fromUtf8(entry.text)), &QAction::triggered, &menu, entry.act);
  }
}

// The command of the snap-in's own enabled "Properties" item: a snap-in
// that shows its items' properties itself, rather than as pages of the
// properties verb, offers them there.
std::optional<long> properties_item(const std::vector<console::MenuItem>& items) {
  for (const auto& item : items) {
    std::wstring name = item.name;
    std::erase(name, L'&');
    if (name == L"Properties" && (item.flags & (MF_GRAYED | MF_DISABLED)) == 0) return item.command;
  }
  return std::nullopt;
}

}  // namespace

void ConsoleWindow::add_action_menu() {
  action_menu_ = menuBar()->addMenu(QStringLiteral("&Action"));
  action_menu_->setObjectName(QStringLiteral("actionMenu"));
  connect(action_menu_, &QMenu::aboutToShow, this, [this] { fill_action_menu(); });
}

void ConsoleWindow::fill_action_menu() {
  action_menu_->clear();
  if (selection_in_list()) {
    fill_result_menu(*action_menu_);
  } else if (session_.shown_item() != 0) {
    fill_scope_menu(*action_menu_, session_.shown_item());
  }
  if (action_menu_->isEmpty()) action_menu_->addAction(QStringLiteral("No actions"))->setEnabled(false);
}

void ConsoleWindow::fill_menu(QMenu& menu, const std::vector<console::MenuItem>& items, bool for_scope,
                              HSCOPEITEM item) {
  for (const auto& entry : items) {
    QAction* action = menu.addAction(QString::fromStdWString(entry.name));
    action->setStatusTip(QString::fromStdWString(entry.status_text));
    action->setEnabled((entry.flags & (MF_GRAYED | MF_DISABLED)) == 0);
    action->setCheckable((entry.flags & MF_CHECKED) != 0);
    action->setChecked((entry.flags & MF_CHECKED) != 0);
    const long command = entry.command;
    connect(action, &QAction::triggered, this, [this, command, for_scope, item] {
      if (for_scope) {
        session_.scope_command(command, item);
      } else {
        session_.result_command(command);
      }
      schedule_sync();
    });
  }
}

void ConsoleWindow::fill_scope_menu(QMenu& menu, HSCOPEITEM item, bool in_list) {
  if (session_.console().scope_item(item) == nullptr) return;
  fill_menu(menu, session_.scope_menu(item), true, item);
  // The item's own verbs, whatever is selected in the list.
  const std::set<MMC_CONSOLE_VERB> verbs = session_.scope_item_verbs(item);
  add_verb_group(menu, {{verbs.contains(MMC_VERB_RENAME), "Rename",
                         [this, item, in_list] { in_list ? edit_result_name() : edit_scope_name(item); }},
                        {verbs.contains(MMC_VERB_DELETE), "Delete", [this, item] { delete_scope(item); }}});
  add_verb_group(menu, {{verbs.contains(MMC_VERB_REFRESH), "Refresh", [this, item] {
                          session_.refresh_scope(item);
                          schedule_sync();
                        }}});
  add_verb_group(menu,
                 {{verbs.contains(MMC_VERB_PROPERTIES), "Properties", [this, item] { show_properties(item); }}});
}

void ConsoleWindow::fill_result_menu(QMenu& menu) {
  const QList<QTreeWidgetItem*> selected = result_list_->selectedItems();
  const bool one = selected.size() == 1;
  // A folder listed in the list has the menu of the scope item it is.
  if (const HSCOPEITEM folder = one ? listed_scope_item(selected.front()) : 0) {
    return fill_scope_menu(menu, folder, true);
  }
  fill_menu(menu, session_.result_menu(), false, 0);
  add_verb_group(menu, {{one && verb_offered(MMC_VERB_RENAME), "Rename", [this] { edit_result_name(); }},
                        {verb_offered(MMC_VERB_DELETE), "Delete", [this] { delete_results(); }}});
  add_verb_group(menu, {{verb_offered(MMC_VERB_REFRESH), "Refresh", [this] { refresh(); }}});
  add_verb_group(menu, {{verb_offered(MMC_VERB_PROPERTIES), "Properties", [this] { show_properties(0); }}});
}

std::unique_ptr<QMenu> ConsoleWindow::scope_menu(HSCOPEITEM item) {
  auto menu = std::make_unique<QMenu>(this);
  fill_scope_menu(*menu, item);
  if (menu->isEmpty()) return nullptr;
  return menu;
}

std::unique_ptr<QMenu> ConsoleWindow::result_menu() {
  auto menu = std::make_unique<QMenu>(this);
  // Without a selected item, the list's menu is that of the item shown.
  if (result_list_->selectedItems().isEmpty()) {
    fill_scope_menu(*menu, session_.shown_item());
  } else {
    fill_result_menu(*menu);
  }
  if (menu->isEmpty()) return nullptr;
  return menu;
}

void ConsoleWindow::properties() {
  const QList<QTreeWidgetItem*> selected = result_list_->selectedItems();
  const bool results = selection_in_list();
  // The scope item it acts on: the one shown, or a folder selected in the
  // list; none for result items.
  HSCOPEITEM item = session_.shown_item();
  if (results) item = selected.size() == 1 ? listed_scope_item(selected.front()) : 0;
  if (results && item == 0) {
    if (verb_offered(MMC_VERB_PROPERTIES)) return show_properties(0);
    if (const auto command = properties_item(session_.result_menu())) session_.result_command(*command);
  } else if (item != 0) {
    if (session_.scope_item_verbs(item).contains(MMC_VERB_PROPERTIES)) return show_properties(item);
    if (const auto command = properties_item(session_.scope_menu(item))) session_.scope_command(*command, item);
  }
  schedule_sync();
}

}  // namespace tolmira::mmc::host
