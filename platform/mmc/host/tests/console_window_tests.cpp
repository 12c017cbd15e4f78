// The console window on the offscreen platform, driving the sample snap-in.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/com/activation/activation.h"
#include "platform/com/task_memory.h"
#include "platform/mmc/console/console_file.h"
#include "platform/mmc/host/console_window.h"
#include "platform/mmc/host/snapin_message.h"
#include "platform/ui/property_sheet.h"
#include "testing/mmc/sample_registration.h"
#include "testing/mmc/sample_snapin.h"
#include "testing/temp_root.h"

namespace {

using tolmira::mmc::host::ConsoleWindow;
using tolmira::mmc::ComRef;
using tolmira::mmc::console::ConsoleState;
using tolmira::mmc::console::SnapinSession;

// Records what a message box showed. The timer callback fills it in while the box is modal, and
// the test reads it after the call that opened the box has returned.
struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
};
using SeenBox = std::shared_ptr<BoxSeen>;

// Once the next modal message box is up, notes what it shows and presses
// `button` on it.
SeenBox answer_next_box(QMessageBox::StandardButton button) {
  // The record is shared so the timer callback can still write to it after answer_next_box has
  // returned and while the caller holds the other reference.
  auto seen = std::make_shared<BoxSeen>();
  // A zero-delay single shot runs on the next pass of the event loop, which is the modal box's own
  // exec loop, so it must be armed before the code that opens the box.
  QTimer::singleShot(0, [seen, button] {
    // While the box's exec runs, the box is the active modal widget.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->format = box->textFormat();
    // Clicking ends the box's exec with this button, and the code under test then reads that
    // button as its answer.
    box->button(button)->click();
  });
  return seen;
}

// Each test registers the sample snap-in, starts a session over a fresh ConsoleState and shows a
// window on it. The scope tree and the result list are found by their object names.
class ConsoleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(register_sample_snapin(), S_OK);
    session_ = std::make_unique<SnapinSession>(ComRef<ConsoleState>(new ConsoleState), CLSID_SampleSnapin);
    ASSERT_EQ(session_->initialize(), S_OK);
    window_ = std::make_unique<ConsoleWindow>(*session_);
    window_->show();
    tree_ = window_->findChild<QTreeWidget*>(QStringLiteral("scopeTree"));
    list_ = window_->findChild<QTreeWidget*>(QStringLiteral("resultList"));
    ASSERT_NE(tree_, nullptr);
    ASSERT_NE(list_, nullptr);
  }
  // The window was built on the session, so it is destroyed first. Only then are unused COM
  // libraries freed, so the sample's module can unload between tests.
  void TearDown() override {
    window_.reset();
    session_.reset();
    CoFreeUnusedLibraries();
  }

  // Lets the window draw what the last step changed.
  static void settle() { QApplication::processEvents(); }

  // Expands the single top-level item and lets events run so the snap-in's folders are inserted.
  // The root is read again after settling instead of reusing the earlier pointer.
  QTreeWidgetItem* expanded_root() {
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    root->setExpanded(true);
    settle();
    return tree_->topLevelItem(0);
  }

  // Collects a menu's action texts without its separators, so tests compare only commands.
  static QStringList texts(const QMenu& menu) {
    QStringList found;
    for (const QAction* action : menu.actions()) {
      if (!action->isSeparator()) found << action->text();
    }
    return found;
  }
  // The Action menu is filled when it is about to show, so the signal is emitted by hand before
  // its actions are read.
  QStringList action_menu_texts() {
    emit window_->action_menu()->aboutToShow();
    return texts(*window_->action_menu());
  }

  // Returns the direct child of the expanded root that has this text, or null when no folder has
  // that name.
  QTreeWidgetItem* folder(const QString& name) {
    QTreeWidgetItem* root = expanded_root();
    for (int i = 0; i < root->childCount(); ++i) {
      if (root->child(i)->text(0) == name) return root->child(i);
    }
    return nullptr;
  }

  // Gives the directory where tests write help pages and console files.
  tolmira::testing::TempRoot root_;
  std::unique_ptr<SnapinSession> session_;
  std::unique_ptr<ConsoleWindow> window_;
  // Both widgets belong to the window, so these pointers are valid only while window_ lives.
  QTreeWidget* tree_ = nullptr;
  QTreeWidget* list_ = nullptr;
};

TEST_F(ConsoleWindowTest, ShowsTheStaticNodeAndItsFoldersWhenExpanded) {
  ASSERT_EQ(tree_->topLevelItemCount(), 1);
  EXPECT_EQ(tree_->topLevelItem(0)->text(0), QStringLiteral("Sample"));
  QTreeWidgetItem* root = expanded_root();
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Machines"));
  EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Status"));
  EXPECT_EQ(root->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

TEST_F(ConsoleWindowTest, ShowsTheResultListToolbarAndStatusOfTheSelectedFolder) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  // The sample's Machines folder lists two machines in Name and Address columns.
  ASSERT_EQ(list_->topLevelItemCount(), 2);
  EXPECT_EQ(list_->headerItem()->text(0), QStringLiteral("Name"));
  EXPECT_EQ(list_->headerItem()->text(1), QStringLiteral("Address"));
  EXPECT_EQ(list_->topLevelItem(1)->text(1), QStringLiteral("10.0.0.2"));
  // The snap-in asks 20 pixels for the addresses: the column takes its texts' width.
  EXPECT_GT(list_->columnWidth(1), list_->fontMetrics().horizontalAdvance(QStringLiteral("10.0.0.2")));
  // Beyond fitting its texts, the column is at least as wide as its header needs.
  EXPECT_GE(list_->columnWidth(1), list_->header()->sectionSizeHint(1));
  EXPECT_EQ(list_->columnWidth(0), 120);
  // The description bar shows the status text of the selected folder.
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("descriptionBar"))->text(), QStringLiteral("2 machines"));
  const auto actions = window_->findChild<QToolBar*>(QStringLiteral("toolbar"))->actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->toolTip(), QStringLiteral("Refresh the machines"));

  // The box is answered before the button is triggered, because triggering it opens the modal box
  // and blocks until the box closes.
  const SeenBox seen = answer_next_box(QMessageBox::Ok);
  actions[0]->trigger();
  settle();
  EXPECT_EQ(seen->text, QStringLiteral("Refreshed"));
  // The box's title is the snap-in's name.
  EXPECT_EQ(seen->title, QStringLiteral("Sample"));
}

// The toolbar holds the room of its buttons before the snap-in adds any, so
// that the tree does not move under the pointer when the first ones come: a
// folder is where it was seen, and a click aimed at it hits it.
TEST_F(ConsoleWindowTest, TheScopeTreeStaysInPlaceWhenTheToolbarFirstShowsButtons) {
  QTreeWidgetItem* machines = folder(QStringLiteral("Machines"));
  ASSERT_NE(machines, nullptr);
  auto* toolbar = window_->findChild<QToolBar*>(QStringLiteral("toolbar"));
  ASSERT_TRUE(toolbar->actions().isEmpty());
  // Both positions are taken in window coordinates while the toolbar has no button, so they can be
  // compared after it gets one.
  const QPoint treeBefore = tree_->mapTo(window_.get(), QPoint(0, 0));
  // This is where a click on Machines would land: the centre of its row, mapped from the tree's
  // viewport to the window.
  const QPoint aimedAt = tree_->viewport()->mapTo(window_.get(), tree_->visualItemRect(machines).center());

  tree_->setCurrentItem(machines);
  settle();
  ASSERT_EQ(toolbar->actions().size(), 1);
  // The window has laid itself out for the toolbar's button.
  ASSERT_TRUE(QTest::qWaitFor([toolbar] { return toolbar->height() == toolbar->sizeHint().height(); }));
  EXPECT_EQ(tree_->mapTo(window_.get(), QPoint(0, 0)), treeBefore);
  // The same window point, mapped back into the viewport, must still hit Machines.
  const QTreeWidgetItem* hit = tree_->itemAt(tree_->viewport()->mapFrom(window_.get(), aimedAt));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->text(0), QStringLiteral("Machines"));
}

TEST(SnapinMessage, ButtonsIconAndAnswerFollowTheStyle) {
  struct Case {
    UINT style;
    QMessageBox::StandardButton pressed;
    QMessageBox::Icon icon;
    int answer;
  };
  // Each case pairs a style with the button pressed and the icon and answer expected. Yes/No
  // appears twice to cover both answers.
  const Case cases[] = {
      {MB_OK | MB_ICONWARNING, QMessageBox::Ok, QMessageBox::Warning, IDOK},
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, QMessageBox::Question, IDYES},
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, QMessageBox::Question, IDNO},
      {MB_OKCANCEL | MB_ICONERROR, QMessageBox::Cancel, QMessageBox::Critical, IDCANCEL},
      {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, QMessageBox::Information, IDOK},
  };
  for (const Case& c : cases) {
    // The answer is armed before the call, because show_snapin_message blocks in exec until the
    // timer presses the button.
    const SeenBox seen = answer_next_box(c.pressed);
    // With a null parent the box is a top-level window. The message fields are text, title and
    // style, in that order.
    const int answer = tolmira::mmc::host::show_snapin_message(nullptr, {L"Text", L"Title", c.style});
    // The style is streamed so that a failing case shows which style it was.
    EXPECT_EQ(answer, c.answer) << c.style;
    EXPECT_EQ(seen->icon, c.icon) << c.style;
    EXPECT_EQ(seen->text, QStringLiteral("Text"));
  }
}

// A text quoting a database text with markup in it is shown as written.
TEST(SnapinMessage, TextIsShownAsPlainText) {
  const SeenBox seen = answer_next_box(QMessageBox::Ok);
  // As plain text the tags are displayed as characters, so the text read back equals the string
  // passed in.
  tolmira::mmc::host::show_snapin_message(nullptr, {L"Delete client <b>x</b><img src=\"/etc\">?", L"Title", MB_OK});
  EXPECT_EQ(seen->format, Qt::PlainText);
  EXPECT_EQ(seen->text, QStringLiteral("Delete client <b>x</b><img src=\"/etc\">?"));
}

TEST_F(ConsoleWindowTest, TheListSortsByAColumnAndSelectsTheItemsShown) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  ASSERT_EQ(list_->topLevelItemCount(), 2);
  // Descending order puts the greater name on top, which the next check compares against the
  // second row.
  list_->sortByColumn(0, Qt::DescendingOrder);
  settle();
  const QString top = list_->topLevelItem(0)->text(0);
  EXPECT_GE(top, list_->topLevelItem(1)->text(0));
  // Selecting the row shown on top selects its item of the console's list.
  list_->topLevelItem(0)->setSelected(true);
  settle();
  // The console's list is not reordered with the view. So the test looks up which of its two items
  // carries LVIS_SELECTED, and that item's text must match the top row.
  const auto& items = session_->console().result_items();
  const int selected = (items[0].state & LVIS_SELECTED) ? 0 : 1;
  EXPECT_NE(items[static_cast<std::size_t>(selected)].state & LVIS_SELECTED, 0u);
  EXPECT_EQ(session_->result_text(selected, 0), top.toStdWString());
  EXPECT_EQ(list_->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(ConsoleWindowTest, MenuCommandsReachTheSnapinAndTheListFollows) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  // scope_menu builds the context menu for a scope item handle; here it is the handle of the
  // folder shown.
  auto menu = window_->scope_menu(session_->shown_item());
  ASSERT_NE(menu, nullptr);
  // The snap-in's command, then the verbs it enabled for the folder.
  ASSERT_EQ(menu->actions().size(), 5);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("New Machine"));
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Rename"));
  EXPECT_TRUE(menu->actions()[3]->isSeparator());
  EXPECT_EQ(menu->actions()[4]->text(), QStringLiteral("Refresh"));
  // Triggering New Machine makes the snap-in add a third item, which the list shows last.
  menu->actions()[0]->trigger();
  settle();
  ASSERT_EQ(list_->topLevelItemCount(), 3);
  EXPECT_EQ(list_->topLevelItem(2)->text(0), QStringLiteral("machine 3"));

  // With a result item selected, result_menu holds the snap-in's item commands, and Ping comes
  // first.
  list_->topLevelItem(0)->setSelected(true);
  settle();
  auto item_menu = window_->result_menu();
  ASSERT_NE(item_menu, nullptr);
  EXPECT_EQ(item_menu->actions()[0]->text(), QStringLiteral("Ping"));
}

TEST_F(ConsoleWindowTest, ResultItemsDroppedOnAScopeItemArePastedWhenTheSnapinTakesThem) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  list_->topLevelItem(0)->setSelected(true);
  settle();
  const QString moved = list_->topLevelItem(0)->text(0);
  // What dragging the selection over the tree carries.
  std::unique_ptr<QMimeData> dragged(list_->model()->mimeData({list_->currentIndex()}));
  ASSERT_NE(dragged, nullptr);
  // The window draws its tree again after each step: the folder is found anew.
  const auto drop_on = [&](const char* name, QEvent::Type type) {
    // doItemsLayout lays out the rows now, so visualItemRect gives the folder's place after the
    // last redraw.
    tree_->doItemsLayout();
    const QPoint at = tree_->visualItemRect(folder(QString::fromUtf8(name))).center();
    // The drag enters first: the tree becomes the drop's target.
    QDragEnterEvent enter(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_->viewport(), &enter);
    QDropEvent event(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier, type);
    QApplication::sendEvent(tree_->viewport(), &event);
    settle();
    return event.isAccepted();
  };
  // A DragMove only asks whether the drop would be taken, and Machines refuses it.
  EXPECT_FALSE(drop_on("Machines", QEvent::DragMove)) << "the sample takes no machine on its own folder";
  EXPECT_TRUE(drop_on("Status", QEvent::DragMove));
  // The drop itself moves the machine, so it leaves the Machines list.
  EXPECT_TRUE(drop_on("Status", QEvent::Drop));
  EXPECT_EQ(list_->topLevelItemCount(), 1);
  // The row left is the other machine.
  EXPECT_NE(list_->topLevelItem(0)->text(0), moved);
}

TEST_F(ConsoleWindowTest, TheDeleteKeyDeletesTheSelectedResultItems) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  list_->topLevelItem(1)->setSelected(true);
  settle();
  const QString kept = list_->topLevelItem(0)->text(0);
  // The list's Delete key.
  for (QAction* action : list_->actions()) {
    if (action->shortcut() == QKeySequence(QKeySequence::Delete)) action->trigger();
  }
  settle();
  ASSERT_EQ(list_->topLevelItemCount(), 1);
  // Row 1 was selected, so the machine in row 0 is the one that remains.
  EXPECT_EQ(list_->topLevelItem(0)->text(0), kept);
}

TEST_F(ConsoleWindowTest, AHelpTopicShowsItsPageFromTheHelpFolder) {
  const std::filesystem::path help = root_.path() / "help";
  // Creates a help folder with a subfolder whose name contains a space, holding one page titled
  // Clients.
  std::filesystem::create_directories(help / "Client Manager");
  std::ofstream(help / "Client Manager" / "clients.htm") << "<html><head><title>Clients</title></head></html>";
  // ShowTopic takes a task-memory string, so the topic is copied into memory from CoTaskMemAlloc.
  const auto show = [this](const std::wstring& topic) {
    // The + 1 counts the terminating null; for example, a 31-character topic takes 32 wchar_t.
    const std::size_t bytes = (topic.size() + 1) * sizeof(wchar_t);
    auto memory = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    std::memcpy(memory, topic.c_str(), bytes);
    session_->console().ShowTopic(memory);
    settle();
  };
  // The topic has no folder before the "::", so no viewer should open.
  show(L"::/Client Manager/clients.htm");  // no help folder installed
  // The folder is given but the page does not exist, so no viewer opens either.
  show(help.wstring() + L"::/Client Manager/missing.htm");
  EXPECT_EQ(window_->findChild<QTextBrowser*>(QStringLiteral("helpViewer")), nullptr);
  // The topic is the folder, then "::", then the page's path inside it.
  show(help.wstring() + L"::/Client Manager/clients.htm");
  auto* viewer = window_->findChild<QTextBrowser*>(QStringLiteral("helpViewer"));
  ASSERT_NE(viewer, nullptr);
  // The page's title element names both the viewer's document and its window.
  EXPECT_EQ(viewer->documentTitle(), QStringLiteral("Clients"));
  EXPECT_EQ(viewer->window()->windowTitle(), QStringLiteral("Clients"));
}

TEST_F(ConsoleWindowTest, ScopeItemsShowTheSnapinsImagesOpenWhenExpanded) {
  QTreeWidgetItem* machines = folder(QStringLiteral("Machines"));
  ASSERT_NE(machines, nullptr);
  ASSERT_FALSE(machines->icon(0).isNull());
  // Image 1 of the sample's strip; its first column is the mask colour.
  const QImage image = machines->icon(0).pixmap(16, 16).toImage();
  EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 128));
  EXPECT_EQ(image.pixelColor(0, 5).alpha(), 0);
}

TEST_F(ConsoleWindowTest, ResultItemsShowTheSnapinsImages) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  ASSERT_EQ(list_->topLevelItemCount(), 2);
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    // Image 0 of the strip the sample gives the result list: blue.
    const QIcon icon = list_->topLevelItem(row)->icon(0);
    ASSERT_FALSE(icon.isNull()) << row;
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(5, 5), QColor(0, 0, 255)) << row;
  }
}

TEST_F(ConsoleWindowTest, AScopeItemIsRenamedInPlaceWhenTheSnapinAccepts) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  // tree_item maps a scope item handle to that item's row in the tree.
  QTreeWidgetItem* machines = window_->tree_item(session_->shown_item());
  ASSERT_TRUE(machines->flags() & Qt::ItemIsEditable);
  // Setting the text is what a committed edit does, and it hands the new name to the snap-in.
  machines->setText(0, QStringLiteral("Computers"));  // what the editor commits
  settle();
  EXPECT_EQ(window_->tree_item(session_->shown_item())->text(0), QStringLiteral("Computers"));

  // The sample refuses this name, so the row returns to the name it last accepted.
  window_->tree_item(session_->shown_item())->setText(0, QStringLiteral("bad|name"));
  settle();
  EXPECT_EQ(window_->tree_item(session_->shown_item())->text(0), QStringLiteral("Computers"));
}

TEST_F(ConsoleWindowTest, TheDeleteVerbInTheMenuDeletesTheScopeItem) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  auto machines_menu = window_->scope_menu(session_->shown_item());
  ASSERT_NE(machines_menu, nullptr);
  // Machines, the folder shown, offers no Delete.
  for (QAction* action : machines_menu->actions()) EXPECT_NE(action->text(), QStringLiteral("Delete"));
  // A deletable result item selected: its Delete is not the folder's.
  list_->topLevelItem(1)->setSelected(true);
  settle();
  // The console's Delete verb is now enabled for the selected machine, yet the folder's menu must
  // still lack Delete.
  ASSERT_TRUE(session_->console().verb_state(MMC_VERB_DELETE, ENABLED));
  // scope_menu may give no menu here, so the check runs only on a menu it gives.
  if (auto menu = window_->scope_menu(session_->shown_item())) {
    for (QAction* action : menu->actions()) EXPECT_NE(action->text(), QStringLiteral("Delete"));
  }
  // The selection is cleared before moving on to Status.
  list_->clearSelection();
  settle();

  tree_->setCurrentItem(folder(QStringLiteral("Status")));
  settle();
  auto menu = window_->scope_menu(session_->shown_item());
  ASSERT_NE(menu, nullptr);
  QAction* remove = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == QStringLiteral("Delete")) remove = action;
  }
  ASSERT_NE(remove, nullptr);
  // Deleting Status removes it from the tree.
  remove->trigger();
  settle();
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Machines"));
  // With Status gone, the tree's current item is the root.
  EXPECT_EQ(tree_->currentItem(), root);
}

TEST_F(ConsoleWindowTest, AWebViewShowsTheAddressInsteadOfTheList) {
  tree_->setCurrentItem(folder(QStringLiteral("Status")));
  settle();
  // Status asks for a web address, and the library's page shows it in a QTextBrowser named
  // webView.
  auto* pane = window_->findChild<QTextBrowser*>(QStringLiteral("webView"));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_TRUE(pane->toHtml().contains(QStringLiteral("http://127.0.0.1:5800/")));
}

// The properties verb: offered where the snap-in enables it (a machine, not
// its folder), and Alt+Enter or "Properties" shows the machine's page.
TEST_F(ConsoleWindowTest, PropertiesShowTheSnapinsPagesWhereItEnablesTheVerb) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  // With only the folder selected the verb is off: neither menu offers it, and Alt+Enter opens no
  // sheet.
  EXPECT_FALSE(texts(*window_->scope_menu(session_->shown_item())).contains(QStringLiteral("Properties")));
  EXPECT_FALSE(action_menu_texts().contains(QStringLiteral("Properties")));
  QTest::keyClick(window_.get(), Qt::Key_Return, Qt::AltModifier);
  settle();
  EXPECT_EQ(window_->findChild<tolmira::ui::PropertySheet*>(QStringLiteral("propertySheet")), nullptr);

  // There are three ways to open the properties, and each is run with only beta selected.
  const struct {
    const char* way;
    std::function<void()> open;
  } ways[] = {
      {"Alt+Enter", [this] { QTest::keyClick(window_.get(), Qt::Key_Return, Qt::AltModifier); }},
      {"context menu",
       [this] {
         auto menu = window_->result_menu();
         ASSERT_NE(menu, nullptr);
         for (QAction* action : menu->actions()) {
           if (action->text() == QStringLiteral("Properties")) action->trigger();
         }
       }},
      {"Action menu",
       [this] {
         emit window_->action_menu()->aboutToShow();
         for (QAction* action : window_->action_menu()->actions()) {
           if (action->text() == QStringLiteral("Properties")) action->trigger();
         }
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
      // Only beta is selected, whichever row it is in.
      list_->topLevelItem(row)->setSelected(list_->topLevelItem(row)->text(0) == QStringLiteral("beta"));
    }
    settle();
    EXPECT_TRUE(texts(*window_->result_menu()).contains(QStringLiteral("Properties")));
    // The Action menu holds the same commands as the item's context menu.
    EXPECT_EQ(action_menu_texts(), texts(*window_->result_menu()));
    way.open();
    settle();
    auto* sheet = window_->findChild<tolmira::ui::PropertySheet*>(QStringLiteral("propertySheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("beta Properties"));
    ASSERT_EQ(sheet->PageCount(), 1);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("address"))->text(), QStringLiteral("10.0.0.2"));
    // The sheet is deleted so that the next way's findChild sees only its own sheet.
    delete sheet;
  }
}

// Refresh in the menu of a folder right-clicked in the tree, not the one
// shown, reaches the snap-in with that folder's data object; the folder
// shown keeps its own verbs and list.
TEST_F(ConsoleWindowTest, RefreshInTheMenuOfAnotherScopeItemRefreshesThatItem) {
  tree_->setCurrentItem(folder(QStringLiteral("Machines")));
  settle();
  const HSCOPEITEM machines = session_->shown_item();
  const HSCOPEITEM status = session_->child_named(session_->root(), L"Status");
  ASSERT_NE(status, 0);
  // Builds the menu for Status while Machines stays the folder shown.
  auto menu = window_->scope_menu(status);
  ASSERT_NE(menu, nullptr);
  // The other folder's own verbs: the sample lets Status be renamed and
  // deleted; a folder has no properties in the sample.
  EXPECT_EQ(texts(*menu), QStringList({QStringLiteral("Rename"), QStringLiteral("Delete"), QStringLiteral("Refresh")}));
  // Reading the other folder's verbs left the shown one's as they were.
  EXPECT_TRUE(session_->console().verb_state(MMC_VERB_RENAME, ENABLED));
  EXPECT_FALSE(session_->console().verb_state(MMC_VERB_DELETE, ENABLED));

  const SeenBox seen = answer_next_box(QMessageBox::Ok);
  // Refresh is the last action in the Status menu.
  menu->actions().back()->trigger();
  settle();
  EXPECT_EQ(seen->text, QStringLiteral("Refreshed Status"));
  // The folder shown and its two rows stay as they were.
  EXPECT_EQ(session_->shown_item(), machines);
  EXPECT_EQ(list_->topLevelItemCount(), 2);

  // The folder shown is refreshed as before.
  const SeenBox shown = answer_next_box(QMessageBox::Ok);
  // refresh works on the folder shown, so the box names Machines.
  window_->refresh();
  settle();
  EXPECT_EQ(shown->text, QStringLiteral("Refreshed Machines"));
}

// A console file that names a class the console has not registered as a
// snap-in (here the sample, registered as a COM class only) is refused
// with its reason: File > Open keeps the window and what it shows.
TEST_F(ConsoleWindowTest, OpeningAFileOfAClassThatIsNoRegisteredSnapinIsRefused) {
  const std::filesystem::path file = root_.path() / "other.tmc";
  // The file names the sample's class and holds nothing else.
  ASSERT_EQ(tolmira::mmc::console::write_console_file(file, {CLSID_SampleSnapin, {}}), L"");
  const SeenBox seen = answer_next_box(QMessageBox::Ok);
  window_->open_console_file(file);
  settle();
  EXPECT_TRUE(seen->text.contains(QStringLiteral("is not a registered snap-in"))) << seen->text.toStdString();
  // After the refusal no file is left to open.
  EXPECT_FALSE(window_->file_to_open());
  EXPECT_TRUE(window_->isVisible());
}

// The program, given such a file (or the class id itself), says why and
// ends without loading the class.
TEST(ConsoleProgram, RefusesAClassThatIsNoRegisteredSnapin) {
  tolmira::testing::TempRoot root;
  ASSERT_EQ(register_sample_snapin(), S_OK);
  const std::filesystem::path file = root.path() / "other.tmc";
  ASSERT_EQ(tolmira::mmc::console::write_console_file(file, {CLSID_SampleSnapin, {}}), L"");
  // The program is run once with the console file and once with the class id as text.
  for (const QString& argument : {QString::fromStdString(file.string()),
                                  QString::fromStdWString(tolmira::com::guid_text(CLSID_SampleSnapin))}) {
    SCOPED_TRACE(argument.toStdString());
    QProcess console;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child process run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    console.setProcessEnvironment(environment);
    console.start(QStringLiteral(TOLMIRA_CONSOLE_PROGRAM), {argument});
    // A console that loaded the class would show its window and not end.
    if (!console.waitForFinished(60000)) {
      console.kill();
      console.waitForFinished();
      FAIL() << "the console loaded the class and kept running";
    }
    // The program ends with exit code 2 and gives its reason on standard error.
    EXPECT_EQ(console.exitCode(), 2);
    const QString said = QString::fromUtf8(console.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral(" is not a registered snap-in; the console loads only the snap-ins "
                                             "registered with it.")))
        << said.toStdString();
  }
}

}  // namespace
