// The console window (the host's ConsoleWindow, as tolmira-console shows
// it) over the Tolmira snap-in and a real database, on both engines: an
// administrator's mouse and keys on the scope tree, the list, the menus and
// the toolbar, and what each step leaves on the screen.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/dialogs/sheet/SheetClientProperties.h"
#include "console/scope/populate/PreferenceItems.h"
#include "console/scope/tests/dialog_driver.h"
#include "console/scope/tests/result_pane_fixture.h"
#include "console/wizards/views/PageViewWiz4.h"
#include "platform/mmc/host/console_window.h"
#include "platform/ui/property_sheet.h"
#include "testing/console/wizard_test_support.h"

namespace {

using quillane_testing::DialogDriver;
using scope_testing::ColumnTexts;
using scope_testing::SetField;
using tolmira::mmc::host::ConsoleWindow;

constexpr int kIndexRole = Qt::UserRole + 1;  // the row's place in the console's list

QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  return texts;
}

// The names of a menu's entries as the accessibility interface gives them
// (what a screen reader, or a test through AT-SPI, reads).
QStringList AccessibleTexts(QMenu& menu) {
  QStringList texts;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&menu);
  if (accessible == nullptr) return texts;
  for (int index = 0; index < accessible->childCount(); ++index) {
    QAccessibleInterface* entry = accessible->child(index);
    if (entry == nullptr || !entry->isValid()) {
      texts << QStringLiteral("(no entry)");
    } else if (entry->role() != QAccessible::Separator) {
      texts << entry->text(QAccessible::Name);
    }
  }
  return texts;
}

class ConsoleWindowTest : public result_testing::ResultPaneTest {
 protected:
  void SetUp() override {
    ResultPaneTest::SetUp();
    if (HasFatalFailure()) return;
    window_ = std::make_unique<ConsoleWindow>(*driver_);
    window_->resize(1100, 700);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    tree_ = window_->findChild<QTreeWidget*>("scopeTree");
    list_ = window_->findChild<QTreeWidget*>("resultList");
    ASSERT_NE(tree_, nullptr);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    window_.reset();
    ResultPaneTest::TearDown();
  }

  // Lets the window draw what the last step changed.
  static void Settle() {
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  }
  // A click on the node in the scope tree.
  void Show(const CNode* node) {
    QTreeWidgetItem* item = window_->tree_item(Item(node));
    ASSERT_NE(item, nullptr);
    tree_->setCurrentItem(item);
    Settle();
    ASSERT_EQ(driver_->shown_item(), Item(node));
  }
  // The row of the list that shows `node`.
  QTreeWidgetItem* Row(const CNode* node) {
    const auto& items = driver_->console().result_items();
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
      QTreeWidgetItem* item = list_->topLevelItem(row);
      const int index = item->data(0, kIndexRole).toInt();
      if (reinterpret_cast<const CNode*>(items[static_cast<std::size_t>(index)].cookie) == node) return item;
    }
    return nullptr;
  }
  QTreeWidgetItem* Row(const QString& text) {
    const auto found = list_->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
  }
  // A point on the row's first column (a wide list runs past the pane).
  QPoint At(QTreeWidgetItem* row) {
    list_->scrollToItem(row);
    return list_->visualRect(list_->indexFromItem(row, 0)).center();
  }
  void Click(QTreeWidgetItem* row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, modifiers, At(row));
    Settle();
  }
  // The events of a double-click, as the window system sends them.
  void DoubleClick(QTreeWidgetItem* row) {
    const QPoint at = At(row);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, list_->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(list_->viewport(), &event);
    }
  }
  QStringList Column(int column) const {
    QStringList texts;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) texts << list_->topLevelItem(row)->text(column);
    texts.sort();
    return texts;
  }
  // The Action menu as it opens now.
  QStringList ActionMenu() {
    emit window_->action_menu()->aboutToShow();
    return Texts(*window_->action_menu());
  }
  QAction* ActionMenuEntry(const QString& text) {
    emit window_->action_menu()->aboutToShow();
    for (QAction* action : window_->action_menu()->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
  // A click on the node's item in the scope tree, as the hand gives it
  // (the list keeps what is selected in it).
  void ClickInTree(const CNode* node) {
    QTreeWidgetItem* item = window_->tree_item(Item(node));
    ASSERT_NE(item, nullptr);
    tree_->scrollToItem(item);
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, Qt::NoModifier, tree_->visualItemRect(item).center());
    Settle();
  }
  // The list's context menu, as a right-click on its selection opens it.
  QStringList ListMenu() {
    auto menu = window_->result_menu();
    return menu ? Texts(*menu) : QStringList();
  }
  QStringList TreeMenu(const CNode* node) {
    auto menu = window_->scope_menu(Item(node));
    return menu ? Texts(*menu) : QStringList();
  }
  QAction* ToolbarButton(const QString& tooltip) {
    for (QAction* action : window_->findChild<QToolBar*>("toolbar")->actions()) {
      if (action->toolTip() == tooltip && action->isVisible()) return action;
    }
    return nullptr;
  }
  std::string Boxes() const {
    std::string texts;
    for (const auto& box : boxes_) texts += std::string(box.text.begin(), box.text.end()) + "\n";
    return texts;
  }

  std::unique_ptr<ConsoleWindow> window_;
  QTreeWidget* tree_ = nullptr;
  QTreeWidget* list_ = nullptr;
};

TEST_P(ConsoleWindowTest, DoubleClickOrEnterOnAPreferenceItemOpensItsDialog) {
  const struct {
    const char* gesture;
    std::function<void(QTreeWidgetItem*)> open;
  } gestures[] = {
      {"double-click", [this](QTreeWidgetItem* row) { DoubleClick(row); }},
      {"Enter",
       [this](QTreeWidgetItem* row) {
         Click(row);
         // The window is active again after the dialog before.
         QApplication::setActiveWindow(window_.get());
         list_->setFocus();
         QTest::keyClick(list_, Qt::Key_Return);
       }},
  };
  CNode* preferences = Folder(NODETYPE_PREFERENCES);
  ASSERT_EQ(driver_->expand(Item(preferences)), S_OK);
  Show(preferences);
  for (const auto& gesture : gestures) {
    SCOPED_TRACE(gesture.gesture);
    const CNode* polling = nullptr;
    for (const auto& child : preferences->Children()) {
      if (child->m_nNodeType == kPreferenceImportPolling) polling = child.get();
    }
    ASSERT_NE(polling, nullptr);
    QTreeWidgetItem* row = Row(polling);
    ASSERT_NE(row, nullptr);
    DialogDriver dialog("editPrefs", {}, "cancel");
    gesture.open(row);
    Settle();
    EXPECT_TRUE(dialog.Shown());
  }
  // A folder listed in its parent's list opens in the tree.
  Show(Folder(NODETYPE_CONFIGURATION_MANAGER));
  QTreeWidgetItem* subnets = Row(Folder(NODETYPE_SUBNETS));
  ASSERT_NE(subnets, nullptr);
  DoubleClick(subnets);
  Settle();
  EXPECT_EQ(driver_->shown_item(), Item(Folder(NODETYPE_SUBNETS)));
  EXPECT_EQ(tree_->currentItem(), window_->tree_item(Item(Folder(NODETYPE_SUBNETS))));
}

TEST_P(ConsoleWindowTest, RefreshShowsARowAddedBehindTheConsolesBack) {
  const struct {
    const char* gesture;
    std::function<void()> refresh;
  } gestures[] = {
      {"F5", [this] { QTest::keyClick(window_.get(), Qt::Key_F5); }},
      {"Action menu",
       [this] {
         QAction* refresh = ActionMenuEntry("Refresh");
         ASSERT_NE(refresh, nullptr);
         refresh->trigger();
       }},
  };
  Show(Folder(NODETYPE_SUBNETS));
  int subnet = 20;
  for (const auto& gesture : gestures) {
    SCOPED_TRACE(gesture.gesture);
    const int before = list_->topLevelItemCount();
    ++subnet;
    const std::wstring address = L"10." + std::to_wstring(subnet) + L".0.0";
    db().execute(L"INSERT INTO SUBNET (SUBNET, SUBNETDS, SUBNETMASK, IP, SWREPID) VALUES (?, ?, '255.255.0.0', ?, "
                 L"(SELECT MIN(SWREPID) FROM SWREPS))",
                 {address, L"Added " + std::to_wstring(subnet), address});
    gesture.refresh();
    Settle();
    EXPECT_EQ(list_->topLevelItemCount(), before + 1);
    EXPECT_TRUE(Column(4).contains(QString::fromStdWString(L"Added " + std::to_wstring(subnet))));
  }
  // The pending updates too, which the services change.
  Show(Folder(NODETYPE_UPDATE_MANAGER));
  ASSERT_EQ(Column(4), QStringList{"PENDING"});
  db().execute(L"UPDATE PENDING SET STATUS = 'INPROGRESS'");
  QTest::keyClick(window_.get(), Qt::Key_F5);
  Settle();
  EXPECT_EQ(Column(4), QStringList{"INPROGRESS"});
}

TEST_P(ConsoleWindowTest, TheActionMenuIsTheContextMenuOfTheSelection) {
  Show(east_);
  // Nothing selected in the list: the group's own menu.
  auto groupMenu = window_->scope_menu(Item(east_));
  ASSERT_NE(groupMenu, nullptr);
  EXPECT_EQ(ActionMenu(), Texts(*groupMenu));
  Click(Row(QStringLiteral("Alpha")));
  auto clientMenu = window_->result_menu();
  ASSERT_NE(clientMenu, nullptr);
  const QStringList action = ActionMenu();
  EXPECT_EQ(action, Texts(*clientMenu));
  EXPECT_EQ(action.mid(0, 2), (QStringList{"Change Client Information", "Client Network Settings"}));
  EXPECT_EQ(action.back(), QStringLiteral("Refresh"));
}

TEST_P(ConsoleWindowTest, ClientNetworkSettingsFromTheActionMenuQueuesItsScript) {
  Show(east_);
  Click(Row(QStringLiteral("Alpha")));
  QAction* settings = ActionMenuEntry("Client Network Settings");
  ASSERT_NE(settings, nullptr);
  DialogDriver dialog("quickGuiNetSettings", [](QWidget& shown) { SetField(shown, "418", L"10.0.0.254"); });
  settings->trigger();
  Settle();
  EXPECT_TRUE(dialog.Shown());
  EXPECT_FALSE(dialog.StayedOpen()) << Boxes();
  const auto actions = ColumnTexts(db(), L"SELECT ACTION FROM RTPEND WHERE CLMACADD = '0A0000000001'");
  ASSERT_EQ(actions.size(), 1u) << Boxes();
  EXPECT_TRUE(actions[0].ends_with(L".scr")) << std::string(actions[0].begin(), actions[0].end());
}

TEST_P(ConsoleWindowTest, SwitchViewThenClientViewsShowsTheViews) {
  Show(manager_);
  auto menu = window_->scope_menu(Item(manager_));
  ASSERT_NE(menu, nullptr);
  QAction* switchView = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == "Switch View...") switchView = action;
  }
  ASSERT_NE(switchView, nullptr);
  DialogDriver dialog("selectCMView");
  switchView->trigger();
  Settle();
  ASSERT_TRUE(dialog.Shown());
  CNode* views = Folder(NODETYPE_CLIENT_VIEWS);
  ASSERT_NE(views, nullptr);
  ASSERT_EQ(driver_->expand(Item(views)), S_OK);
  Show(views);
  EXPECT_EQ(Column(0), QStringList{"All Clients"});
  EXPECT_FALSE(views->m_bViewsChanged);
}

TEST_P(ConsoleWindowTest, ANewSubnetThenThePropertiesOfTheNewRow) {
  Show(Folder(NODETYPE_SUBNETS));
  Click(list_->topLevelItem(0));
  QAction* add = ToolbarButton("Create a new subnet");
  ASSERT_NE(add, nullptr);
  DialogDriver created("editSubnet", [](QWidget& dialog) {
    SetField(dialog, "ipAddress", L"10.44.0.1");
    SetField(dialog, "subnetMask", L"255.255.0.0");
    SetField(dialog, "description", L"Forty-four");
  });
  add->trigger();
  Settle();
  ASSERT_TRUE(created.Shown());
  ASSERT_FALSE(created.StayedOpen()) << Boxes();
  EXPECT_EQ(Column(4), (QStringList{"Forty-four", "Lab net"}));
  QTreeWidgetItem* row = Row(QStringLiteral("10.44.0.1"));
  ASSERT_NE(row, nullptr);
  Click(row);
  QAction* properties = ToolbarButton("Properties");
  ASSERT_NE(properties, nullptr);
  std::wstring shownAddress;
  DialogDriver edited("editSubnet", [&](QWidget& dialog) {
    shownAddress = dialog.findChild<QLineEdit*>("ipAddress")->text().toStdWString();
  }, "cancel");
  properties->trigger();
  Settle();
  EXPECT_TRUE(edited.Shown()) << Boxes();
  EXPECT_EQ(shownAddress, L"10.44.0.1");
  EXPECT_EQ(Boxes(), "");
}

TEST_P(ConsoleWindowTest, RefreshClientInfoFromTheToolbarActsOnTheSelectedClient) {
  // The shortest wait for the clients' answers, which ends by itself.
  db().execute(L"UPDATE PARAMTR SET AUTOREFRESH = 1");
  Show(east_);
  Click(Row(QStringLiteral("Zulu")));
  QAction* refresh = ToolbarButton("Refresh client information");
  ASSERT_NE(refresh, nullptr);
  refresh->trigger();
  Settle();
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(ColumnTexts(db(), L"SELECT ACTION FROM RTPEND WHERE CLMACADD = '0A0000000026'"),
            std::vector<std::wstring>{L"GetClientInfo"});
  // The group is shown again, read anew.
  EXPECT_EQ(Column(0), (QStringList{"Alpha", "Zulu"}));
}

TEST_P(ConsoleWindowTest, TwoClientsDraggedOntoAGroupAreListedOnce) {
  CNode* south = Child(manager_, L"South");
  ASSERT_NE(south, nullptr);
  window_->tree_item(Item(south))->setExpanded(true);
  Settle();
  CNode* west = Child(south, L"West");
  ASSERT_NE(west, nullptr);
  Show(east_);
  Click(Row(QStringLiteral("Alpha")));
  Click(Row(QStringLiteral("Zulu")), Qt::ControlModifier);
  ASSERT_EQ(list_->selectedItems().size(), 2);
  QModelIndexList dragged;
  for (QTreeWidgetItem* row : list_->selectedItems()) dragged << list_->indexFromItem(row);
  std::unique_ptr<QMimeData> data(list_->model()->mimeData(dragged));
  QTreeWidgetItem* target = window_->tree_item(Item(west));
  ASSERT_NE(target, nullptr);
  tree_->scrollToItem(target);
  const QPoint at = tree_->visualItemRect(target).center();
  QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree_->viewport(), &enter);
  QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier, QEvent::Drop);
  QApplication::sendEvent(tree_->viewport(), &drop);
  Settle();
  EXPECT_TRUE(drop.isAccepted()) << Boxes();
  EXPECT_EQ(driver_->shown_item(), Item(west));
  EXPECT_EQ(Column(0), (QStringList{"Alpha", "Echo", "Zulu"}));
  EXPECT_EQ(ColumnTexts(db(), L"SELECT COUNT(*) FROM CLIENTS WHERE GROUP2 = 'West'"), std::vector<std::wstring>{L"3"});
  // The source group lists what is left.
  Show(east_);
  EXPECT_EQ(list_->topLevelItemCount(), 0);
}

TEST_P(ConsoleWindowTest, TheViewMenuHidesAndShowsTheToolbar) {
  QMenu* view = window_->findChild<QMenu*>("viewMenu");
  ASSERT_NE(view, nullptr);
  auto* toolbar = window_->findChild<QToolBar*>("toolbar");
  QAction* toggle = nullptr;
  for (QAction* action : view->actions()) {
    if (action->text() == "&Toolbar") toggle = action;
  }
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(toolbar->isVisible());
  toggle->trigger();
  EXPECT_FALSE(toolbar->isVisible());
  toggle->trigger();
  EXPECT_TRUE(toolbar->isVisible());
}

// The verbs a menu shows are those the snap-in enables for what the menu
// is about, at every opening: a client offers Delete and Refresh; a group
// listed in the Client Manager's list has the group's own menu; the Client
// Manager's menu in the tree, and the Action menu once the tree is clicked,
// are the Client Manager's, whatever the list holds selected; and every
// entry has its name for the accessibility interface, the second time too.
TEST_P(ConsoleWindowTest, TheVerbsShownAreTheVerbsEnabledAtEveryOpening) {
  Show(east_);
  Click(Row(QStringLiteral("Alpha")));
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    const QStringList client = ListMenu();
    EXPECT_TRUE(client.contains(QStringLiteral("Delete"))) << client.join(", ").toStdString();
    EXPECT_EQ(client.back(), QStringLiteral("Refresh"));
    EXPECT_EQ(ActionMenu(), client);
  }

  Show(manager_);
  const QStringList manager = TreeMenu(manager_);
  EXPECT_TRUE(manager.contains(QStringLiteral("Group..."))) << manager.join(", ").toStdString();
  EXPECT_EQ(manager.back(), QStringLiteral("Refresh"));
  Click(Row(QStringLiteral("North")));
  const QStringList north = ListMenu();
  EXPECT_TRUE(north.contains(QStringLiteral("Client..."))) << north.join(", ").toStdString();
  EXPECT_TRUE(north.contains(QStringLiteral("Rename")));
  EXPECT_EQ(north.back(), QStringLiteral("Refresh"));
  EXPECT_EQ(ActionMenu(), north);
  // The Client Manager's own menu while North stays selected in the list.
  EXPECT_EQ(TreeMenu(manager_), manager);
  ClickInTree(manager_);
  EXPECT_EQ(ActionMenu(), manager);
  EXPECT_EQ(ActionMenu(), manager);

  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    auto menu = window_->scope_menu(Item(manager_));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(AccessibleTexts(*menu), Texts(*menu));
    emit window_->action_menu()->aboutToShow();
    EXPECT_EQ(AccessibleTexts(*window_->action_menu()), Texts(*window_->action_menu()));
  }
}

// Alt+Enter on a client opens its sheet, as its menu's Properties does.
TEST_P(ConsoleWindowTest, AltEnterOnAClientOpensItsSheet) {
  Show(east_);
  Click(Row(QStringLiteral("Alpha")));
  QApplication::setActiveWindow(window_.get());
  list_->setFocus();
  QTest::keyClick(list_, Qt::Key_Return, Qt::AltModifier);
  Settle();
  ASSERT_EQ(scope_->ClientSheets().size(), 1u) << Boxes();
  const quillane::CSheetClientProperties* sheet = scope_->ClientSheets().front();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(sheet->windowTitle().contains(QStringLiteral("Alpha"))) << sheet->windowTitle().toStdString();
}

// Refresh in the menu of a folder that is not the one shown reads that
// folder again; the list goes on showing the folder shown.
TEST_P(ConsoleWindowTest, RefreshOfAnotherFolderKeepsTheListShown) {
  CNode* updates = Folder(NODETYPE_UPDATE_MANAGER);
  Show(updates);
  ASSERT_EQ(Column(4), QStringList{"PENDING"});
  Show(Folder(NODETYPE_SUBNETS));
  const QStringList subnets = Column(4);
  db().execute(L"UPDATE PENDING SET STATUS = 'INPROGRESS'");
  auto menu = window_->scope_menu(Item(updates));
  ASSERT_NE(menu, nullptr);
  QAction* refresh = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == QStringLiteral("Refresh")) refresh = action;
  }
  ASSERT_NE(refresh, nullptr);
  refresh->trigger();
  Settle();
  EXPECT_EQ(driver_->shown_item(), Item(Folder(NODETYPE_SUBNETS)));
  EXPECT_EQ(Column(4), subnets);
  // The snap-in's current node is the one shown again.
  EXPECT_EQ(scope_->GetCurrentNode(), Folder(NODETYPE_SUBNETS));
  Show(updates);
  EXPECT_EQ(Column(4), QStringList{"INPROGRESS"});
}

// A value set in Edit Preference through the accessibility interface (no
// key typed) that is no number is refused at OK, and nothing is stored.
TEST_P(ConsoleWindowTest, AValueSetThroughAccessibilityIsCheckedAtOk) {
  db().execute(L"UPDATE PARAMTR SET AUTOREFRESH = 10");
  CNode* preferences = Folder(NODETYPE_PREFERENCES);
  ASSERT_EQ(driver_->expand(Item(preferences)), S_OK);
  Show(preferences);
  QTreeWidgetItem* row = Row(QStringLiteral("Auto Refresh Timeout"));
  ASSERT_NE(row, nullptr);
  std::wstring shownAfter;
  DialogDriver dialog("editPrefs", [&](QWidget& shown) {
    auto* value = shown.findChild<QLineEdit*>("value");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(value);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->editableTextInterface(), nullptr);
    accessible->editableTextInterface()->replaceText(0, static_cast<int>(value->text().size()), QStringLiteral("abc"));
    shownAfter = value->text().toStdWString();
  });
  DoubleClick(row);
  Settle();
  EXPECT_TRUE(dialog.Shown());
  EXPECT_EQ(shownAfter, L"abc");
  EXPECT_TRUE(dialog.StayedOpen()) << "OK refused the value";
  EXPECT_EQ(Boxes(), "Please enter a number between 0 and 300.\n");
  EXPECT_EQ(ColumnTexts(db(), L"SELECT AUTOREFRESH FROM PARAMTR"), std::vector<std::wstring>{L"10"});
}

// The name typed in New Client Manager View before "View Wizard..." is the
// name the wizard's name page starts with.
TEST_P(ConsoleWindowTest, TheViewNameTypedGoesIntoTheViewWizard) {
  Show(manager_);
  QAction* create = ToolbarButton("Create a new Client Manager view");
  ASSERT_NE(create, nullptr);
  DialogDriver dialog("newCMView", [](QWidget& shown) { SetField(shown, "name", L"Floors by building"); },
                      "viewWizard");
  std::wstring named;
  wizard_testing::DriveNextWizard([&](tolmira::ui::PropertySheet& sheet) {
    wizard_testing::Click(sheet, tolmira::ui::ID_WIZNEXT);
    if (wizard_testing::ActivePageId(sheet) != quillane::IDD_VIEW_WIZARD_4) {
      wizard_testing::Click(sheet, tolmira::ui::ID_WIZNEXT);
    }
    ASSERT_EQ(wizard_testing::ActivePageId(sheet), quillane::IDD_VIEW_WIZARD_4);
    named = wizard_testing::ById<QLineEdit>(sheet, quillane::IDC_VIEW_NAME)->text().toStdWString();
  });
  create->trigger();
  Settle();
  EXPECT_TRUE(dialog.Shown()) << Boxes();
  EXPECT_EQ(named, L"Floors by building");
}

TOLMIRA_DB_TEST_SUITE(ConsoleWindowTest);

}  // namespace
