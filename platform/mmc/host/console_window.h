#pragma once
// The console's main window: the scope tree with the snap-in's images on
// the left, the result pane (a list with the snap-in's columns, or a web
// page's address) on the right, the description bar above it, the
// snap-in's toolbars, context menus and the status bar. A scope item whose
// rename verb the snap-in enabled is renamed in place (F2 or a click on the
// selected item), one whose delete verb it enabled is deleted with the
// Delete key; both verbs are also in its context menu, and the Delete key
// deletes the selected result items when their delete verb is on. Result
// items dragged onto a scope item are pasted there when the snap-in takes
// them (query-paste, then paste). Help topics show in a help window. The window sends the
// user's steps through a SnapinSession and draws the console's state after
// every step.
#include <QMainWindow>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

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
  void open_console_file(const std::filesystem::path& path);

  // The tree item of a scope item, or null.
  QTreeWidgetItem* tree_item(HSCOPEITEM item) const;
  // The context menu of a scope item, or of the selected result items; its
  // actions run the snap-in's commands (and, for the scope item shown, the
  // Rename and Delete verbs the snap-in enabled).
  std::unique_ptr<QMenu> scope_menu(HSCOPEITEM item);
  std::unique_ptr<QMenu> result_menu();

 protected:
  // Drops on the scope tree.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void add_file_menu();
  void save();
  void save_as();
  void open();
  void expand(QTreeWidgetItem* item);
  void collapse(QTreeWidgetItem* item);
  void select_scope(QTreeWidgetItem* item);
  // The verb is enabled for the scope item shown.
  bool verb_enabled(HSCOPEITEM item, MMC_CONSOLE_VERB verb) const;
  void rename(QTreeWidgetItem* item);
  void delete_shown();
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
  std::unique_ptr<QMenu> menu_of(const std::vector<console::MenuItem>& items, bool for_scope, HSCOPEITEM item);
  void add_verbs(QMenu& menu, HSCOPEITEM item);
  std::wstring static_node_name();

  console::SnapinSession& session_;
  QTreeWidget* scope_tree_;
  QStackedWidget* result_pane_;
  QTreeWidget* result_list_;
  std::unique_ptr<WebPage> web_page_;
  QLabel* description_bar_;
  QToolBar* toolbar_;
  std::map<HSCOPEITEM, QTreeWidgetItem*> tree_items_;
  std::size_t selections_followed_ = 0;
  std::optional<std::filesystem::path> console_file_;
  std::optional<std::filesystem::path> file_to_open_;
};

}  // namespace tolmira::mmc::host
