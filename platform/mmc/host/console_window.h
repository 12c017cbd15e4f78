#pragma once
// The console's main window: the scope tree with the snap-in's images on
// the left, the result pane (a list with the snap-in's columns and images,
// or a web page's address) on the right, the description bar above it, the
// snap-in's toolbars, context menus and the status bar. A scope item whose
// rename verb the snap-in enabled is renamed in place (F2 or a click on the
// selected item), one whose delete verb it enabled is deleted with the
// Delete key, and the Delete key deletes the selected result items when
// their delete verb is on. Result items dragged onto a scope item are
// pasted there when the snap-in takes them (query-paste, then paste). Help
// topics show in a help window. Double-click or Enter on a result item
// sends MMCN_DBLCLICK (a scope item the snap-in leaves to the console is
// selected); F5 sends MMCN_REFRESH while the snap-in enables the refresh
// verb; Alt+Enter shows the pages the snap-in adds for the properties verb
// in one sheet, or does what the snap-in's own "Properties" item does. The
// context menus (console_menus.cpp) hold the snap-in's items and the verbs
// it offers for what was right-clicked (Rename, Delete, Refresh,
// Properties); the Action menu holds the selection's, made anew each time
// it opens; the View menu the window's own choices. The window sends the
// user's steps through a SnapinSession and draws the console's state after
// every step; drawing asks the snap-in for nothing that changes its
// current node.
#include <QMainWindow>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/mmc/console/snapin_session.h"
#include "platform/mmc/host/web_page.h"

class QIcon;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tolmira::mmc::host {

class ConsoleWindow : public QMainWindow {
 public:
  // `session` holds an initialised snap-in and outlives the window.
  // The snap-in's message boxes are shown modally over the window; a web
  // address is shown on `web_page`.
  explicit ConsoleWindow(console::SnapinSession& session, QWidget* parent = nullptr,
                         std::unique_ptr<WebPage> web_page = make_link_page());
  ~ConsoleWindow() override;

  // The console file shown (File > Save writes it); none for a new console.
  const std::optional<std::filesystem::path>& console_file() const { return console_file_; }
  void set_console_file(std::filesystem::path path) { console_file_ = std::move(path); }
  // File > Save As: the snap-in's state and class id into `path`, which
  // becomes the console file. False, with the reason shown, when it fails.
  bool save_console_file(const std::filesystem::path& path);
  // File > Open: the console file to show next, once this window has
  // closed; none when nothing was chosen.
  const std::optional<std::filesystem::path>& file_to_open() const { return file_to_open_; }
  // Closes the window to show the file next; a file that cannot be read or
  // names no registered snap-in is refused with its reason, and the window
  // stays.
  void open_console_file(const std::filesystem::path& path);

  // The tree item of a scope item, or null.
  QTreeWidgetItem* tree_item(HSCOPEITEM item) const;
  // The context menu of a scope item, or of the selected result items; its
  // actions run the snap-in's commands (and, for the scope item shown, the
  // Rename and Delete verbs the snap-in enabled).
  std::unique_ptr<QMenu> scope_menu(HSCOPEITEM item);
  std::unique_ptr<QMenu> result_menu();
  // The Action menu of the menu bar, filled anew each time it opens.
  QMenu* action_menu() const { return action_menu_; }
  // Double-click (or Enter) on the result item at `index` of the console's
  // list.
  void double_click(int index);
  // The refresh verb on the selection (F5), when the snap-in enables it.
  void refresh();
  // The properties verb on the selection (Alt+Enter), when the snap-in
  // enables it: a sheet with the snap-in's pages, left open beside the
  // window; otherwise the snap-in's own "Properties" item of the
  // selection's menu, when it has one.
  void properties();

 protected:
  // Drops on the scope tree, double-clicks on the result list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void add_file_menu();
  void add_action_menu();
  void add_view_menu();
  // The context menu of the selection: the selected result items', else
  // the item shown's.
  void fill_action_menu();
  void save();
  void save_as();
  void open();
  void expand(QTreeWidgetItem* item);
  void collapse(QTreeWidgetItem* item);
  void select_scope(QTreeWidgetItem* item);
  // The verb is enabled for the scope item shown, while the verbs are its.
  bool verb_enabled(HSCOPEITEM item, MMC_CONSOLE_VERB verb) const;
  // The name of a scope item edited in the tree, or of a result item in the
  // list: the snap-in is asked to take it.
  void rename(QTreeWidgetItem* item);
  void rename_result(QTreeWidgetItem* row);
  // The scope item a row of the list stands for (a folder listed beside
  // the items), or 0.
  HSCOPEITEM listed_scope_item(const QTreeWidgetItem* row) const;
  // Opens the in-place editor of a scope item's name, or of the selected
  // result item's.
  void edit_scope_name(HSCOPEITEM item);
  void edit_result_name();
  // The Delete key in the tree (the item shown), Delete in a scope item's
  // menu, and Delete on the selected result items.
  void delete_shown();
  void delete_scope(HSCOPEITEM item);
  void delete_results();
  // The scope item under `at` of the tree's viewport takes the selected
  // result items (the paste when `drop`, else only the question).
  bool drop_results(const QPoint& at, bool drop);
  void select_results();
  void add_children(QTreeWidgetItem* tree_item, HSCOPEITEM item);
  // Runs sync once the signal being handled is done (sync replaces the
  // widgets' items, the one that sent the signal among them).
  void schedule_sync();
  // Draws everything again from the console's state, and follows the
  // scope selections the snap-in asked for.
  void sync();
  void sync_tree();
  void sync_results();
  void sync_toolbar();
  void sync_status();
  QIcon scope_icon(int image) const;
  QIcon result_icon(int image) const;
  // The verb is enabled for the selection and not hidden.
  bool verb_offered(MMC_CONSOLE_VERB verb) const;
  // The selection is the list's selected items: they are selected and the
  // user turned to the list after the tree. Otherwise it is the item shown.
  bool selection_in_list() const;
  // The properties sheet of a scope item, or (0) of the selected result
  // items; nothing when the snap-in adds no page.
  void show_properties(HSCOPEITEM item);
  // The menus (console_menus.cpp): the snap-in's items, then the verbs it
  // offers for a scope item (its own, whatever the list's selection) or
  // for the selected result items.
  void fill_menu(QMenu& menu, const std::vector<console::MenuItem>& items, bool for_scope, HSCOPEITEM item);
  // `in_list`: the scope item is the one row selected in the list, whose
  // name is edited there.
  void fill_scope_menu(QMenu& menu, HSCOPEITEM item, bool in_list = false);
  void fill_result_menu(QMenu& menu);
  std::wstring static_node_name();

  console::SnapinSession& session_;
  QTreeWidget* scope_tree_;
  QStackedWidget* result_pane_;
  QTreeWidget* result_list_;
  std::unique_ptr<WebPage> web_page_;
  QLabel* description_bar_;
  QToolBar* toolbar_;
  QMenu* action_menu_ = nullptr;
  // F5 and Alt+Enter, the window's own (the menus have entries of their own).
  QAction* refresh_action_ = nullptr;
  QAction* properties_action_ = nullptr;
  bool selection_in_list_ = false;
  // The static node's name, asked once: asking for the root's data object
  // makes the root the snap-in's current node.
  std::wstring static_name_;
  std::map<HSCOPEITEM, QTreeWidgetItem*> tree_items_;
  std::size_t selections_followed_ = 0;
  std::optional<std::filesystem::path> console_file_;
  std::optional<std::filesystem::path> file_to_open_;
};

}  // namespace tolmira::mmc::host
