// The recording console and its driver against the sample snap-in, created
// by class id through the COM registration.
#include <gtest/gtest.h>

#include "platform/com/activation/activation.h"
#include "testing/mmc/snapin_driver.h"
#include "testing/mmc/sample_registration.h"
#include "testing/mmc/sample_snapin.h"
#include "testing/temp_root.h"

namespace {

using tolmira::mmc::testing::MenuItem;
using tolmira::mmc::testing::SnapinDriver;

class SampleSnapin : public ::testing::Test {
 protected:
  // Each test starts with the sample registered, created by class id, initialised and its static
  // node expanded, with the Machines folder found by name.
  void SetUp() override {
    ASSERT_EQ(register_sample_snapin(), S_OK);
    driver_ = std::make_unique<SnapinDriver>(CLSID_SampleSnapin);
    ASSERT_TRUE(driver_->created()) << std::hex << driver_->creation_result();
    ASSERT_EQ(driver_->initialize(), S_OK);
    ASSERT_EQ(driver_->expand(driver_->root()), S_OK);
    machines_ = driver_->child_named(driver_->root(), L"Machines");
    ASSERT_NE(machines_, 0);
  }
  void TearDown() override {
    // The driver releases the snap-in's objects before CoFreeUnusedLibraries, so the library can
    // report that it is unused and be unloaded.
    driver_.reset();
    CoFreeUnusedLibraries();
  }

  // root_ is declared before driver_, so it is destroyed after the driver.
  tolmira::testing::TempRoot root_;
  std::unique_ptr<SnapinDriver> driver_;
  HSCOPEITEM machines_ = 0;
};

TEST_F(SampleSnapin, ExpandingTheStaticNodeInsertsItsFolders) {
  const auto folders = driver_->children(driver_->root());
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(driver_->scope_text(folders[0]), L"Machines");
  EXPECT_EQ(driver_->scope_text(folders[1]), L"Status");
  const auto* item = driver_->console().scope_item(folders[0]);
  // Machines has callback text, so the scope_text check above went through GetDisplayInfo.
  EXPECT_TRUE(item->text_by_callback);
  EXPECT_EQ(item->children_announced, 0);
  EXPECT_EQ(item->open_image, 2);
  // Two inserts show the expand in SetUp added exactly the two folders.
  EXPECT_EQ(driver_->console().count("IConsoleNameSpace::InsertItem"), 2);
}

TEST_F(SampleSnapin, SelectingAFolderShowsItsColumnsItemsImagesAndToolbar) {
  ASSERT_EQ(driver_->select(machines_), S_OK);
  auto& console = driver_->console();
  ASSERT_EQ(console.columns().size(), 2u);
  EXPECT_EQ(console.columns()[0].title, L"Name");
  EXPECT_EQ(console.columns()[1].width, 20);
  ASSERT_EQ(console.result_items().size(), 2u);
  EXPECT_EQ(driver_->result_text(0, 0), L"alpha");
  // Column 1 of the second machine, read through the component's display info.
  EXPECT_EQ(driver_->result_text(1, 1), L"10.0.0.2");
  EXPECT_EQ(console.description_bar(), L"2 machines");
  EXPECT_EQ(console.status_text(), L"2 machines");
  ASSERT_EQ(console.result_images().strips().size(), 1u);
  EXPECT_EQ(console.result_images().strips()[0].count, 2);
  EXPECT_EQ(console.result_images().strips()[0].mask, RGB(0, 255, 0));
  // The verbs were reset by select and then set by the snap-in in answer to MMCN_SELECT.
  EXPECT_TRUE(console.verb_state(MMC_VERB_REFRESH, ENABLED));
  EXPECT_FALSE(console.verb_state(MMC_VERB_DELETE, ENABLED));
  ASSERT_EQ(console.toolbars().size(), 1u);
  const auto& toolbar = *console.toolbars()[0];
  // The snap-in attached its toolbar when the folder was selected, and its refresh button carries
  // a tooltip and is enabled.
  EXPECT_TRUE(console.is_attached(toolbar));
  ASSERT_NE(toolbar.button(kButtonRefresh), nullptr);
  EXPECT_EQ(toolbar.button(kButtonRefresh)->tooltip, L"Refresh the machines");
  EXPECT_TRUE(toolbar.button(kButtonRefresh)->enabled);
}

TEST_F(SampleSnapin, AFolderWithAWebPageShowsItInsteadOfAList) {
  ASSERT_EQ(driver_->select(machines_), S_OK);
  // Selecting Status after Machines first sends MMCN_SHOW FALSE for Machines and then asks Status
  // for its view.
  ASSERT_EQ(driver_->select(driver_->child_named(driver_->root(), L"Status")), S_OK);
  EXPECT_EQ(driver_->view_type(), L"http://127.0.0.1:5800/");
  // The Machines folder's description is not the web page's: the bar is the item's.
  EXPECT_EQ(driver_->console().description_bar(), L"");
  // Status answers with a web view, so no MMCN_SHOW TRUE is sent. The list cleared by select stays
  // empty, and the toolbar ends up detached.
  EXPECT_EQ(driver_->view_options(), MMC_VIEW_OPTIONS_NOLISTVIEWS);
  EXPECT_TRUE(driver_->console().result_items().empty());
  EXPECT_FALSE(driver_->console().is_attached(*driver_->console().toolbars()[0]));
}

TEST_F(SampleSnapin, AScopeMenuCommandRunsAndTheFolderShowsItsResult) {
  const std::vector<MenuItem> items = driver_->scope_menu(machines_);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, L"New Machine");
  EXPECT_EQ(items[0].status_text, L"Adds a machine");
  EXPECT_EQ(items[0].insertion_point, CCM_INSERTIONPOINTID_PRIMARY_NEW);
  // The only item goes at the New insertion point, so allowing just the top places yields no
  // items.
  EXPECT_TRUE(driver_->scope_menu(machines_, CCM_INSERTIONALLOWED_TOP).empty());

  ASSERT_EQ(driver_->scope_command(kCommandNewMachine, machines_), S_OK);
  // The command asks the console to select Machines, and the console records that request.
  // Selecting again then shows the new third machine.
  ASSERT_EQ(driver_->console().scope_selections(), std::vector<HSCOPEITEM>{machines_});
  ASSERT_EQ(driver_->select(machines_), S_OK);
  ASSERT_EQ(driver_->console().result_items().size(), 3u);
  EXPECT_EQ(driver_->result_text(2, 0), L"machine 3");
}

TEST_F(SampleSnapin, AResultItemGetsItsVerbsMenuCommandAndButton) {
  ASSERT_EQ(driver_->select(machines_), S_OK);
  // Selecting result item 0 gives the component a result data object. Its answer enables Delete
  // and makes Properties the default verb.
  ASSERT_EQ(driver_->select_results({0}), S_OK);
  auto& console = driver_->console();
  EXPECT_TRUE(console.verb_state(MMC_VERB_DELETE, ENABLED));
  EXPECT_FALSE(console.verb_state(MMC_VERB_DELETE, HIDDEN));
  EXPECT_EQ(console.default_verb(), MMC_VERB_PROPERTIES);

  const std::vector<MenuItem> items = driver_->result_menu();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].command, kCommandPing);
  ASSERT_EQ(driver_->result_command(kCommandPing), S_OK);
  // Pressing the button acts on the same selected item. Each action leaves one console message, so
  // two messages are checked in order.
  ASSERT_EQ(driver_->click_button(kButtonRefresh), S_OK);
  ASSERT_EQ(console.messages().size(), 2u);
  EXPECT_EQ(console.messages()[0].text, L"Pinged alpha");
  EXPECT_EQ(console.messages()[0].style, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(console.messages()[1].text, L"Refreshed");
}

TEST_F(SampleSnapin, DeletingTheSelectedItemTakesItOffTheList) {
  ASSERT_EQ(driver_->select(machines_), S_OK);
  ASSERT_EQ(driver_->select_results({1}), S_OK);
  // With item 1 selected, MMCN_DELETE goes with that item's data object. Only the first machine
  // remains.
  ASSERT_EQ(driver_->notify_results(MMCN_DELETE), S_OK);
  ASSERT_EQ(driver_->console().result_items().size(), 1u);
  EXPECT_EQ(driver_->result_text(0, 0), L"alpha");
}

TEST_F(SampleSnapin, TheDriverRecordsTheCallsItMakesToTheSnapin) {
  driver_->clear_snapin_calls();
  ASSERT_EQ(driver_->rename_scope(machines_, L"Computers"), S_OK);
  // A scope rename is expected to ask for the item's data object first and then send MMCN_RENAME.
  EXPECT_EQ(driver_->snapin_calls(),
            (std::vector<std::string>{"IComponentData::QueryDataObject", "IComponentData::Notify(MMCN_RENAME)"}));
  EXPECT_EQ(driver_->scope_text(machines_), L"Computers");
}

TEST(SnapinDriver, ASnapinAskingForAnExpansionGetsItOnce) {
  tolmira::testing::TempRoot root;
  ASSERT_EQ(register_sample_snapin(), S_OK);
  {
    SnapinDriver driver(CLSID_SampleSnapin);
    ASSERT_EQ(driver.initialize(), S_OK);
    IConsoleNameSpace2& name_space = driver.console();
    ASSERT_EQ(name_space.Expand(driver.root()), S_OK);
    // A second Expand from the snap-in's side must not insert the folders again, so the root keeps
    // two children.
    ASSERT_EQ(name_space.Expand(driver.root()), S_OK);
    EXPECT_EQ(driver.children(driver.root()).size(), 2u);
    EXPECT_TRUE(driver.console().scope_item(driver.root())->expanded);
  }
  CoFreeUnusedLibraries();
}

TEST(SnapinDriver, ReportsAClassThatIsNotRegistered) {
  tolmira::testing::TempRoot root;
  // Without register_sample_snapin, CoCreateInstance reports the class as not registered.
  SnapinDriver driver(CLSID_SampleSnapin);
  EXPECT_FALSE(driver.created());
  EXPECT_EQ(driver.creation_result(), REGDB_E_CLASSNOTREG);
  // initialize refuses to run without a snap-in.
  EXPECT_EQ(driver.initialize(), E_POINTER);
}

}  // namespace
