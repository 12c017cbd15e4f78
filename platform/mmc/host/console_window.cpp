/*
 * Builds the console window on Qt. It has a scope tree beside a stack that shows either the result
 * list or a web page under a description bar, plus a toolbar, menus and a status bar. User actions
 * are passed to the SnapinSession and then call schedule_sync. That queues sync, which rebuilds
 * the tree, result list, toolbar and status bar entirely from the session's console state.
 * Rebuilds run with the widget's signals blocked, so recreated items do not come back as edits or
 * selections. The only state kept here beyond the widgets is the shown-selection bookkeeping,
 * which pane was used last and the console file path.
 */
#include "platform/mmc/host/console_window.h"
#include "platform/mmc/host/help_viewer.h"
#include "platform/mmc/host/picture_icon.h"
#include "platform/mmc/host/snapin_message.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <variant>

#include "platform/mmc/console/console_file.h"
#include "platform/mmc/console/registered_snapins.h"
#include "platform/text/text.h"
#include "platform/ui/page_handle.h"
#include "platform/ui/property_sheet.h"

namespace tolmira::mmc::host {
namespace {

// Each tree item stores its scope handle under this role. handle_of reads it back.
constexpr int kHandleRole = Qt::UserRole;
// The result item's position in the console's list, whatever the sorting.
constexpr int kIndexRole = Qt::UserRole + 1;
const QString kConsoleFiles = QStringLiteral("Console files (*.tmc);;All files (*)");
// Page numbers of result_pane_, matching the insertion order in the constructor.
constexpr int kListPage = 0;
constexpr int kWebPage = 1;

QString q(const std::wstring& text) { return QString::fromStdWString(text); }

HSCOPEITEM handle_of(const QTreeWidgetItem* item) {
  // A null item, or one without the role, gives 0, which callers treat as no scope item.
  return item ? static_cast<HSCOPEITEM>(item->data(0, kHandleRole).toLongLong()) : 0;
}

// The height of `toolbar` with a button in it.
int button_row_height(QToolBar& toolbar) {
  // A throwaway action makes sizeHint include a button's height. It is removed and deleted again,
  // so the toolbar is left empty.
  QAction* probe = toolbar.addAction(QStringLiteral("Probe"));
  const int height = toolbar.sizeHint().height();
  toolbar.removeAction(probe);
  delete probe;
  return height;
}

}  // namespace

// Creates and lays out the widgets, connects each user action to its handler, registers the
// message-box and help callbacks with the console, reads the root's display name and then calls
// sync directly. The first view is therefore built before the event loop runs.
ConsoleWindow::ConsoleWindow(console::SnapinSession& session, QWidget* parent, std::unique_ptr<WebPage> web_page)
    : QMainWindow(parent),
      session_(session),
      scope_tree_(new QTreeWidget),
      result_pane_(new QStackedWidget),
      result_list_(new QTreeWidget),
      web_page_(std::move(web_page)),
      description_bar_(new QLabel),
      toolbar_(addToolBar(QStringLiteral("Snap-in"))) {
  setObjectName(QStringLiteral("consoleWindow"));
  scope_tree_->setObjectName(QStringLiteral("scopeTree"));
  scope_tree_->setHeaderHidden(true);
  scope_tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Editing starts from F2 or from a click on the already selected item. It only applies to items
  // sync has flagged editable, which requires the rename verb.
  scope_tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  result_list_->setObjectName(QStringLiteral("resultList"));
  result_list_->setRootIsDecorated(false);
  result_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  result_list_->setSortingEnabled(true);
  // Column -1 means no sort column, so rows start in the console's own order until a header is
  // clicked.
  result_list_->sortByColumn(-1, Qt::AscendingOrder);
  result_list_->setContextMenuPolicy(Qt::CustomContextMenu);
  description_bar_->setObjectName(QStringLiteral("descriptionBar"));
  toolbar_->setObjectName(QStringLiteral("toolbar"));
  // The toolbar holds the room of its buttons from the start, so that the
  // panes do not move under the pointer when the snap-in's first ones come.
  toolbar_->setMinimumHeight(button_row_height(*toolbar_));
  result_pane_->insertWidget(kListPage, result_list_);
  result_pane_->insertWidget(kWebPage, web_page_->widget());

  auto* right = new QWidget;
  auto* layout = new QVBoxLayout(right);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(description_bar_);
  layout->addWidget(result_pane_);
  auto* splitter = new QSplitter;
  splitter->addWidget(scope_tree_);
  splitter->addWidget(right);
  setCentralWidget(splitter);

  connect(scope_tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { expand(item); });
  connect(scope_tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { collapse(item); });
  connect(scope_tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { rename(item); });
  connect(result_list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) { rename_result(row); });
  auto* delete_key = new QAction(scope_tree_);
  delete_key->setShortcut(QKeySequence::Delete);
  // WidgetShortcut keeps each Delete action to its own pane. In the tree it deletes the shown
  // scope item, and in the list it deletes the selected results.
  delete_key->setShortcutContext(Qt::WidgetShortcut);
  scope_tree_->addAction(delete_key);
  connect(delete_key, &QAction::triggered, this, [this] { delete_shown(); });
  auto* delete_items = new QAction(result_list_);
  delete_items->setShortcut(QKeySequence::Delete);
  delete_items->setShortcutContext(Qt::WidgetShortcut);
  result_list_->addAction(delete_items);
  connect(delete_items, &QAction::triggered, this, [this] { delete_results(); });
  result_list_->setDragEnabled(true);
  // Result rows can only be dragged out. The tree's viewport accepts the drop, and eventFilter
  // handles it.
  result_list_->setDragDropMode(QAbstractItemView::DragOnly);
  scope_tree_->viewport()->setAcceptDrops(true);
  scope_tree_->viewport()->installEventFilter(this);
  scope_tree_->installEventFilter(this);
  result_list_->installEventFilter(this);
  connect(scope_tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) { select_scope(item); });
  connect(result_list_, &QTreeWidget::itemSelectionChanged, this, [this] { select_results(); });
  connect(scope_tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu is built when requested and comes back null when it would be empty, so nothing
    // opens over an item without actions.
    if (auto menu = scope_menu(handle_of(scope_tree_->itemAt(at)))) menu->exec(scope_tree_->viewport()->mapToGlobal(at));
  });
  connect(result_list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (auto menu = result_menu()) menu->exec(result_list_->viewport()->mapToGlobal(at));
  });
  // The list is drawn anew after the first click, so the view's own
  // double-click signal (which needs the item pressed before) is not used.
  result_list_->viewport()->installEventFilter(this);
  auto* enter = new QAction(result_list_);
  enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  enter->setShortcutContext(Qt::WidgetShortcut);
  result_list_->addAction(enter);
  connect(enter, &QAction::triggered, this, [this] {
    const QList<QTreeWidgetItem*> selected = result_list_->selectedItems();
    QTreeWidgetItem* item = result_list_->currentItem();
    // Uses the current item when it is selected, otherwise the first selected one. The row's
    // stored console index is passed, so a sorted list still names the right console item.
    if (item == nullptr || !item->isSelected()) item = selected.isEmpty() ? nullptr : selected.front();
    if (item != nullptr) double_click(item->data(0, kIndexRole).toInt());
  });
  refresh_action_ = new QAction(QStringLiteral("Refresh"), this);
  refresh_action_->setObjectName(QStringLiteral("refreshAction"));
  refresh_action_->setShortcut(QKeySequence(Qt::Key_F5));
  addAction(refresh_action_);
  connect(refresh_action_, &QAction::triggered, this, [this] { refresh(); });
  properties_action_ = new QAction(QStringLiteral("Properties"), this);
  properties_action_->setObjectName(QStringLiteral("propertiesAction"));
  // Shown as Alt+Enter; the main Return key counts too.
  properties_action_->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Enter), QKeySequence(Qt::ALT | Qt::Key_Return)});
  addAction(properties_action_);
  connect(properties_action_, &QAction::triggered, this, [this] { properties(); });
  add_file_menu();
  add_action_menu();
  add_view_menu();
  // Both callbacks capture this, so the destructor clears them again.
  session_.console().set_message_box_answerer(
      [this](const console::MessageShown& message) { return show_snapin_message(this, message); });
  session_.console().set_help_viewer([this](const std::wstring& topic) { show_help_topic(this, topic); });
  static_name_ = static_node_name();
  // The root's display name titles the window and labels the tree's top item. Console Root is used
  // when the snap-in gives none.
  if (static_name_.empty()) static_name_ = L"Console Root";
  sync();
}

ConsoleWindow::~ConsoleWindow() {
  session_.console().set_message_box_answerer(nullptr);
  session_.console().set_help_viewer(nullptr);
}

QTreeWidgetItem* ConsoleWindow::tree_item(HSCOPEITEM item) const {
  auto found = tree_items_.find(item);
  return found == tree_items_.end() ? nullptr : found->second;
}

// Asks the root's data object for CCF_DISPLAY_NAME in a caller-supplied global block, then decodes
// it. Any failure gives an empty name.
std::wstring ConsoleWindow::static_node_name() {
  ComRef<IDataObject> data_object = session_.scope_data_object(session_.root());
  if (!data_object) return {};
  FORMATETC format;
  format.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormat(CCF_DISPLAY_NAME));
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  // The block starts at 0 bytes, so the name is only what the snap-in writes into it.
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 0);
  std::wstring name;
  if (SUCCEEDED(data_object->GetDataHere(&format, &medium))) {
    // The display name is UTF-16, as on the clipboard.
    const std::size_t chars = GlobalSize(medium.hGlobal) / sizeof(char16_t);
    // GlobalLock gives null for a block left empty, which leaves the name empty.
    if (const auto* text = static_cast<const char16_t*>(GlobalLock(medium.hGlobal))) {
      const std::u16string_view units(text, chars);
      name = text::from_utf16(units.substr(0, units.find(u'\0')));
      GlobalUnlock(medium.hGlobal);
    }
  }
  // Runs on every path, including a failed GetDataHere, so the block is always freed.
  ReleaseStgMedium(&medium);
  return name;
}

void ConsoleWindow::add_file_menu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("fileMenu"));
  file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this, [this] { open(); });
  file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, [this] { save(); });
  file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this, [this] { save_as(); });
  file->addSeparator();
  file->addAction(QStringLiteral("E&xit"), QKeySequence::Quit, this, [this] { close(); });
}

void ConsoleWindow::add_view_menu() {
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("viewMenu"));
  // The toolbar's own toggle action keeps the menu's check mark in step with the toolbar being
  // shown.
  QAction* toolbar = toolbar_->toggleViewAction();
  toolbar->setText(QStringLiteral("&Toolbar"));
  view->addAction(toolbar);
  QAction* status = view->addAction(QStringLiteral("&Status Bar"));
  status->setCheckable(true);
  status->setChecked(true);
  // Status bar visibility follows the check mark directly, and the bar starts shown.
  connect(status, &QAction::toggled, statusBar(), &QWidget::setVisible);
}

// Stores the snap-in's class and the state it saves. On failure it warns and returns false without
// touching console_file_, so Save keeps targeting the last good path, or Save As when there is
// none.
bool ConsoleWindow::save_console_file(const std::filesystem::path& path) {
  console::ConsoleFile file;
  file.snapin = session_.snapin_class();
  std::wstring reason;
  if (FAILED(session_.save_state(file.stream))) {
    reason = L"The snap-in could not save its state.";
  } else {
    // An empty reason means the file was written.
    reason = console::write_console_file(path, file);
  }
  if (!reason.empty()) {
    QMessageBox::warning(this, windowTitle(), q(reason));
    return false;
  }
  console_file_ = path;
  return true;
}

void ConsoleWindow::save() {
  // Save goes to the file last saved, and asks for a name only the first time.
  if (console_file_) {
    save_console_file(*console_file_);
  } else {
    save_as();
  }
}

void ConsoleWindow::save_as() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), QString(), kConsoleFiles);
  if (!path.isEmpty()) save_console_file(path.toStdString());
}

void ConsoleWindow::open() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), kConsoleFiles);
  if (!path.isEmpty()) open_console_file(path.toStdString());
}

void ConsoleWindow::open_console_file(const std::filesystem::path& path) {
  // The file is only checked here. Its path is kept in file_to_open_ and the window closes,
  // leaving this session untouched if the file can't be read.
  auto read = console::read_snapin_console_file(path);
  if (const auto* reason = std::get_if<std::wstring>(&read)) {
    QMessageBox::warning(this, windowTitle(), q(*reason));
    return;
  }
  file_to_open_ = path;
  close();
}

void ConsoleWindow::expand(QTreeWidgetItem* item) {
  const HSCOPEITEM handle = handle_of(item);
  const auto* scope = session_.console().scope_item(handle);
  // Nothing is sent when the console already counts the item expanded, so the snap-in's expand
  // handling runs only for an unexpanded item.
  if (scope == nullptr || scope->expanded) return;
  session_.expand(handle);
  schedule_sync();
}

void ConsoleWindow::collapse(QTreeWidgetItem* item) {
  const HSCOPEITEM handle = handle_of(item);
  if (session_.console().scope_item(handle) == nullptr) return;
  session_.collapse(handle);
  schedule_sync();
}

// True only for the shown scope item, with no result selected, and the verb enabled and not
// hidden.
bool ConsoleWindow::verb_enabled(HSCOPEITEM item, MMC_CONSOLE_VERB verb) const {
  // The verbs follow the last selection: while result items are selected
  // they are theirs, not the scope item's.
  const auto& console = session_.console();
  return item != 0 && item == session_.shown_item() && result_list_->selectedItems().isEmpty() &&
         console.verb_state(verb, ENABLED) && !console.verb_state(verb, HIDDEN);
}

void ConsoleWindow::rename(QTreeWidgetItem* item) {
  const HSCOPEITEM handle = handle_of(item);
  const std::wstring name = item->text(0).toStdWString();
  // itemChanged fires for any change, so an unchanged text is ignored. Without the rename verb the
  // edit is dropped, and the next sync restores the console's text.
  if (handle == 0 || name == session_.scope_text(handle)) return;
  if (session_.scope_item_verbs(handle).contains(MMC_VERB_RENAME)) session_.rename_scope(handle, name);
  schedule_sync();
}

// Maps a list row back, through its console index, to the scope item its result item stands for,
// found by cookie. An index out of range or a plain result item gives 0.
HSCOPEITEM ConsoleWindow::listed_scope_item(const QTreeWidgetItem* row) const {
  const int index = row->data(0, kIndexRole).toInt();
  const auto& items = session_.console().result_items();
  if (index < 0 || index >= static_cast<int>(items.size())) return 0;
  const console::ResultItem& item = items[static_cast<std::size_t>(index)];
  return item.scope_item ? session_.console().find_scope_item(item.cookie) : 0;
}

void ConsoleWindow::rename_result(QTreeWidgetItem* row) {
  const int index = row->data(0, kIndexRole).toInt();
  const std::wstring name = row->text(0).toStdWString();
  // The index and text are checked against the console's list, so an edit of a row whose item is
  // gone, or an unchanged name, sends nothing.
  if (index < 0 || index >= static_cast<int>(session_.console().result_items().size()) ||
      name == session_.result_text(index, 0)) {
    return;
  }
  if (const HSCOPEITEM folder = listed_scope_item(row)) {
    // A folder listed in the list is renamed as the scope item it is.
    session_.rename_scope(folder, name);
  } else {
    std::wstring new_name = name;
    // MMCN_RENAME carries a pointer to a writable copy of the new name. The pointer is valid only
    // during this call.
    session_.notify_results(MMCN_RENAME, 0, reinterpret_cast<LPARAM>(new_name.data()));
  }
  schedule_sync();
}

void ConsoleWindow::edit_scope_name(HSCOPEITEM item) {
  QTreeWidgetItem* shown = tree_item(item);
  if (shown == nullptr) return;
  {
    // Blocked so that setting the editable flag does not raise itemChanged and reach rename before
    // any text is typed.
    const QSignalBlocker blocker(scope_tree_);
    shown->setFlags(shown->flags() | Qt::ItemIsEditable);
  }
  scope_tree_->editItem(shown);
}

void ConsoleWindow::edit_result_name() {
  const QList<QTreeWidgetItem*> selected = result_list_->selectedItems();
  if (selected.size() != 1) return;
  {
    const QSignalBlocker blocker(result_list_);
    selected.front()->setFlags(selected.front()->flags() | Qt::ItemIsEditable);
  }
  result_list_->editItem(selected.front(), 0);
}

void ConsoleWindow::delete_shown() { delete_scope(session_.shown_item()); }

void ConsoleWindow::delete_scope(HSCOPEITEM item) {
  // Deletion needs a real item that offers the delete verb. The session then deletes that scope
  // item.
  if (item == 0 || !session_.scope_item_verbs(item).contains(MMC_VERB_DELETE)) return;
  session_.delete_scope(item);
  schedule_sync();
}

void ConsoleWindow::delete_results() {
  // Needs a selection and the delete verb enabled. MMCN_DELETE then goes to the snap-in for the
  // whole selection.
  if (result_list_->selectedItems().isEmpty() || !session_.console().verb_state(MMC_VERB_DELETE, ENABLED)) return;
  session_.notify_results(MMCN_DELETE);
  schedule_sync();
}

// With drop false it only asks whether the scope item under the pointer can take the selected
// results. With drop true it pastes, and counts only S_OK as success.
bool ConsoleWindow::drop_results(const QPoint& at, bool drop) {
  const HSCOPEITEM target = handle_of(scope_tree_->itemAt(at));
  if (target == 0 || result_list_->selectedItems().isEmpty()) return false;
  ComRef<IDataObject> source = session_.selection_data_object();
  if (!source) return false;
  if (!drop) return session_.can_paste(target, source.get());
  const bool pasted = session_.paste(target, source.get()) == S_OK;
  schedule_sync();
  return pasted;
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
  // The pane the user turned to last holds the selection the keys and the
  // Action menu act on.
  if (event->type() == QEvent::FocusIn && (watched == scope_tree_ || watched == result_list_)) {
    // Focus decides which pane's selection the keys and the Action menu act on.
    selection_in_list_ = watched == result_list_;
  }
  // A click in the tree's viewport hands the selection to the tree even before focus moves.
  if (watched == scope_tree_->viewport() && event->type() == QEvent::MouseButtonPress) selection_in_list_ = false;
  if (watched == result_list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    auto* click = static_cast<QMouseEvent*>(event);
    QTreeWidgetItem* item = result_list_->itemAt(click->position().toPoint());
    // Double-clicks on empty space or with another button go on to the list unchanged.
    if (click->button() != Qt::LeftButton || item == nullptr) return false;
    double_click(item->data(0, kIndexRole).toInt());
    return true;
  }
  if (watched != scope_tree_->viewport()) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* dropped = static_cast<QDropEvent*>(event);
      // Only the result list's own items are dropped here.
      if (!dropped->mimeData()->hasFormat(result_list_->model()->mimeTypes().value(0))) return false;
      const QPoint at = dropped->position().toPoint();
      // On enter the target is not known yet, so any selection is accepted. Move and drop ask the
      // session about the item under the pointer.
      const bool taken = event->type() == QEvent::DragEnter ? !result_list_->selectedItems().isEmpty()
                                                            : drop_results(at, event->type() == QEvent::Drop);
      dropped->setDropAction(Qt::MoveAction);
      dropped->setAccepted(taken);
      // Consumed whether accepted or not, so the tree's own drop handling never inserts rows.
      return true;
    }
    default:
      return QMainWindow::eventFilter(watched, event);
  }
}

void ConsoleWindow::select_scope(QTreeWidgetItem* item) {
  selection_in_list_ = false;
  const HSCOPEITEM handle = handle_of(item);
  // Selecting the item already shown sends nothing, and a null current item is ignored.
  if (handle == 0 || handle == session_.shown_item()) return;
  session_.select(handle);
  schedule_sync();
}

void ConsoleWindow::double_click(int index) {
  const auto& items = session_.console().result_items();
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  // Copied: the snap-in may rebuild the list while it answers.
  const console::ResultItem item = items[static_cast<std::size_t>(index)];
  // S_FALSE leaves the item to the console: a folder opens.
  if (session_.double_click(index) == S_FALSE && item.scope_item) {
    // A folder's scope item is found by the listed item's cookie. None is selected when the cookie
    // matches no scope item.
    if (const HSCOPEITEM folder = session_.console().find_scope_item(item.cookie)) session_.select(folder);
  }
  schedule_sync();
}

bool ConsoleWindow::verb_offered(MMC_CONSOLE_VERB verb) const {
  return session_.console().verb_state(verb, ENABLED) && !session_.console().verb_state(verb, HIDDEN);
}

bool ConsoleWindow::selection_in_list() const {
  // With no rows selected, actions fall back to the shown scope item even if the list last had
  // focus.
  return selection_in_list_ && !result_list_->selectedItems().isEmpty();
}

void ConsoleWindow::refresh() {
  if (selection_in_list()) {
    // A result selection refreshes through MMCN_REFRESH when the verb is offered. Otherwise the
    // shown scope item is refreshed if it offers the verb.
    if (!verb_offered(MMC_VERB_REFRESH)) return;
    session_.notify_results(MMCN_REFRESH);
  } else {
    const HSCOPEITEM shown = session_.shown_item();
    if (shown == 0 || !session_.scope_item_verbs(shown).contains(MMC_VERB_REFRESH)) return;
    session_.refresh_scope(shown);
  }
  schedule_sync();
}

void ConsoleWindow::show_properties(HSCOPEITEM item) {
  std::vector<HPROPSHEETPAGE> pages;
  session_.property_pages(item, pages);
  // The snap-in supplies the pages. With none, no sheet opens.
  if (pages.empty()) return;
  // Named as the platform's console names it: the item's, or the first
  // selected result item's, name.
  std::wstring name;
  if (item != 0) {
    name = session_.scope_text(item);
  } else if (const QTreeWidgetItem* first = result_list_->selectedItems().value(0)) {
    name = first->text(0).toStdWString();
  }
  auto* sheet = new ui::PropertySheet(name + L" Properties", this);
  sheet->setObjectName(QStringLiteral("propertySheet"));
  // The sheet deletes itself on close, and each call opens a new one.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  for (HPROPSHEETPAGE page : pages) sheet->AddPage(ui::PageOfHandle(page));
  sheet->Create();
  sheet->show();
}

void ConsoleWindow::select_results() {
  std::vector<int> indexes;
  for (int row = 0; row < result_list_->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = result_list_->topLevelItem(row);
    if (item->isSelected()) indexes.push_back(item->data(0, kIndexRole).toInt());
  }
  // Console positions are gathered in view order, then sorted, so the session gets them ascending
  // whatever the list's sorting.
  std::sort(indexes.begin(), indexes.end());
  session_.select_results(indexes);
  selection_in_list_ = true;
  schedule_sync();
}

QIcon ConsoleWindow::scope_icon(int image) const {
  const auto found = session_.console().scope_images().image(image);
  // An unknown image index gives an empty icon.
  return found ? icon_of(found->picture, found->mask) : QIcon();
}

QIcon ConsoleWindow::result_icon(int image) const {
  const auto found = session_.console().result_images().image(image);
  return found ? icon_of(found->picture, found->mask) : QIcon();
}

void ConsoleWindow::add_children(QTreeWidgetItem* tree_item, HSCOPEITEM item) {
  const auto* scope = session_.console().scope_item(item);
  // Records the tree item for this handle, then fills it and recurses, so tree_items_ covers every
  // scope item shown.
  tree_items_[item] = tree_item;
  tree_item->setData(0, kHandleRole, static_cast<qlonglong>(item));
  // The open image is used only while the item is expanded and has children.
  tree_item->setIcon(0, scope_icon(scope->expanded && !scope->children.empty() ? scope->open_image : scope->image));
  if (verb_enabled(item, MMC_VERB_RENAME)) tree_item->setFlags(tree_item->flags() | Qt::ItemIsEditable);
  // An unexpanded item shows an expander when the snap-in announced children. An expanded one
  // shows it only when it has some.
  const bool may_have_children = !scope->expanded ? scope->children_announced != 0 : !scope->children.empty();
  tree_item->setChildIndicatorPolicy(may_have_children ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicator);
  for (HSCOPEITEM child : scope->children) {
    auto* child_item = new QTreeWidgetItem(tree_item, QStringList{q(session_.scope_text(child))});
    add_children(child_item, child);
  }
  // Set after the children exist, since an item without children cannot stay expanded.
  tree_item->setExpanded(scope->expanded && !scope->children.empty());
}

void ConsoleWindow::sync_tree() {
  const QSignalBlocker blocker(scope_tree_);
  // The tree is rebuilt from scratch each time, and the map is cleared with it, so no stale
  // pointers remain.
  scope_tree_->clear();
  tree_items_.clear();
  setWindowTitle(q(static_name_));
  auto* root = new QTreeWidgetItem(scope_tree_, QStringList{q(static_name_)});
  add_children(root, session_.root());
  // The current item follows the shown scope item, while signals are still blocked so select_scope
  // is not called.
  if (QTreeWidgetItem* shown = tree_item(session_.shown_item())) scope_tree_->setCurrentItem(shown);
}

void ConsoleWindow::sync_results() {
  // A non-empty view type is an address for the web page, which then replaces the list.
  if (!session_.view_type().empty()) {
    web_page_->show_address(q(session_.view_type()));
    result_pane_->setCurrentIndex(kWebPage);
  } else {
    result_pane_->setCurrentIndex(kListPage);
  }
  const QSignalBlocker blocker(result_list_);
  const auto& console = session_.console();
  result_list_->clear();
  QStringList titles;
  for (const auto& column : console.columns()) titles << q(column.title);
  // At least one column, so rows can carry text even when the snap-in inserted none. The header is
  // hidden in that case.
  result_list_->setColumnCount(std::max<int>(1, static_cast<int>(titles.size())));
  result_list_->setHeaderLabels(titles);
  result_list_->setHeaderHidden(titles.isEmpty());
  for (int c = 0; c < static_cast<int>(console.columns().size()); ++c) {
    if (console.columns()[static_cast<std::size_t>(c)].width > 0) {
      result_list_->setColumnWidth(c, console.columns()[static_cast<std::size_t>(c)].width);
    }
  }
  const auto& items = console.result_items();
  // Each image is drawn once for the whole list.
  std::map<int, QIcon> icons;
  for (int row = 0; row < static_cast<int>(items.size()); ++row) {
    QStringList texts;
    // Texts come from the session per row and column, for every column shown.
    for (int c = 0; c < result_list_->columnCount(); ++c) texts << q(session_.result_text(row, c));
    auto* item = new QTreeWidgetItem(result_list_, texts);
    // The console position is kept on the row, because sorting changes the visual row.
    item->setData(0, kIndexRole, row);
    const int image = items[static_cast<std::size_t>(row)].image;
    auto icon = icons.find(image);
    // Icons are cached by image number. For example, 200 rows sharing image 3 build that icon
    // once.
    if (icon == icons.end()) icon = icons.emplace(image, result_icon(image)).first;
    item->setIcon(0, icon->second);
    const bool selected = (items[static_cast<std::size_t>(row)].state & LVIS_SELECTED) != 0;
    item->setSelected(selected);
    // Enter and the arrow keys go on from the selected item.
    if (selected && result_list_->currentItem() == nullptr) {
      // NoUpdate makes the row current without changing the selection already set.
      result_list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
  }
  // A column the snap-in shows is at least as wide as its header and its
  // texts, so that none is cut.
  for (int c = 0; c < static_cast<int>(console.columns().size()); ++c) {
    const int asked = console.columns()[static_cast<std::size_t>(c)].width;
    // A width of 0 or less lets the column keep its automatic size.
    if (asked <= 0) continue;
    result_list_->resizeColumnToContents(c);
    if (result_list_->columnWidth(c) < asked) result_list_->setColumnWidth(c, asked);
  }
  description_bar_->setText(q(console.description_bar()));
}

void ConsoleWindow::sync_toolbar() {
  toolbar_->clear();
  const auto& console = session_.console();
  for (const auto& toolbar : console.toolbars()) {
    // Only toolbars attached through the control bar contribute buttons, in the console's order,
    // and hidden buttons are skipped.
    if (!console.is_attached(*toolbar)) continue;
    for (const auto& button : toolbar->buttons()) {
      if (button.hidden) continue;
      // A separator button adds only a separator, with no action.
      if (button.type & TBSTYLE_SEP) {
        toolbar_->addSeparator();
        continue;
      }
      QAction* action = toolbar_->addAction(q(button.text));
      action->setToolTip(q(button.tooltip));
      action->setEnabled(button.enabled);
      const int command = button.command;
      connect(action, &QAction::triggered, this, [this, command] {
        session_.click_button(command);
        schedule_sync();
      });
    }
  }
}

void ConsoleWindow::sync_status() {
  const auto& console = session_.console();
  // The parts joined by '|'; a part "%N" is a progress value, not shown.
  QStringList parts = q(console.status_text()).split(QLatin1Char('|'));
  // For example, "Ready|%40|3 items" shows "Ready    3 items", dropping the progress part and any
  // empty parts.
  parts.removeIf([](const QString& part) { return part.startsWith(QLatin1Char('%')) || part.isEmpty(); });
  statusBar()->showMessage(parts.join(QStringLiteral("    ")));
}

void ConsoleWindow::schedule_sync() {
  // Queued so the rebuild runs after the current handler returns, instead of deleting the widget
  // items that handler may still be using.
  QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
}

void ConsoleWindow::sync() {
  const auto& requested = session_.console().scope_selections();
  // scope_selections grows with each request to select a scope item. Only the newest unfollowed
  // request is acted on: with 2 followed and 4 listed, the fourth is selected and the third
  // skipped.
  if (selections_followed_ < requested.size()) {
    selections_followed_ = requested.size();
    session_.select(requested.back());
  }
  // Tree, then results, toolbar and status, all read from the console state left after any
  // selection above.
  sync_tree();
  sync_results();
  sync_toolbar();
  sync_status();
}

}  // namespace tolmira::mmc::host
