// The console's session against the sample snap-in, created by class id
// through its registration: the calls reach the snap-in in the console's
// order, and rename, delete, collapse and closing take their paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/com/activation/activation.h"
#include "platform/mmc/console/snapin_session.h"
#include "testing/mmc/sample_registration.h"
#include "testing/mmc/sample_snapin.h"
#include "testing/temp_root.h"

namespace {

using tolmira::mmc::ComRef;
using tolmira::mmc::console::ConsoleState;
using tolmira::mmc::console::MessageShown;
using tolmira::mmc::console::SnapinSession;
using Calls = std::vector<std::string>;

// The session with what it sends the snap-in written down.
class TracedSession : public SnapinSession {
 public:
  // Creates the sample snap-in by class id through COM over a fresh console, so its registration
  // must already be in place.
  TracedSession() : SnapinSession(ComRef<ConsoleState>(new ConsoleState), CLSID_SampleSnapin) {}
  // Closing here, not only in the base destructor, lets the calls made while closing still reach
  // this class's calling(); during the base destructor the override and calls_ are gone.
  ~TracedSession() override { close(); }

  // Returns the calls recorded so far and empties the list, so each check sees only the calls
  // since the last take.
  Calls take_calls() { return std::exchange(calls_, {}); }

 private:
  void calling(const std::string& call) override { calls_.push_back(call); }
  Calls calls_;
};

// Recorded each time the session asks the component data for a scope item's data object, which
// comes before every notification about a scope item.
constexpr const char* kScopeDataObject = "IComponentData::QueryDataObject";

class Session : public ::testing::Test {
 protected:
  // The snap-in is registered, created and initialised, and its static node expanded so that
  // Machines and Status exist; a failed ASSERT here stops the test before its body runs.
  void SetUp() override {
    ASSERT_EQ(register_sample_snapin(), S_OK);
    session_ = std::make_unique<TracedSession>();
    ASSERT_TRUE(session_->created()) << std::hex << session_->creation_result();
    ASSERT_EQ(session_->initialize(), S_OK);
    ASSERT_EQ(session_->expand(session_->root()), S_OK);
    machines_ = session_->child_named(session_->root(), L"Machines");
    status_ = session_->child_named(session_->root(), L"Status");
    ASSERT_NE(machines_, 0);
    ASSERT_NE(status_, 0);
    // Drops the setup's calls, so each test's traces start from its own first step.
    session_->take_calls();
  }
  void TearDown() override {
    // The session is destroyed first, closing and releasing the snap-in, so that
    // CoFreeUnusedLibraries can unload the snap-in's library.
    session_.reset();
    CoFreeUnusedLibraries();
  }

  ConsoleState& console() { return session_->console(); }

  // Constructed with the fixture, before SetUp registers the snap-in, and destroyed after
  // session_, since members go in reverse order of declaration.
  tolmira::testing::TempRoot root_;
  std::unique_ptr<TracedSession> session_;
  HSCOPEITEM machines_ = 0;
  HSCOPEITEM status_ = 0;
};

// Registers and builds its own session instead of using the fixture, whose SetUp takes these very
// calls away; the inner block destroys the session before CoFreeUnusedLibraries.
TEST(SessionStart, InitialisesThenAsksTheStaticNodesDataObjectBeforeItsExpansion) {
  tolmira::testing::TempRoot root;
  ASSERT_EQ(register_sample_snapin(), S_OK);
  {
    TracedSession session;
    ASSERT_EQ(session.initialize(), S_OK);
    ASSERT_EQ(session.expand(session.root()), S_OK);
    // The data object of the static node is asked for only after initialisation and just before
    // MMCN_EXPAND; SetControlbar appears because the sample's component extends the control bar.
    EXPECT_EQ(session.take_calls(),
              (Calls{"IComponentData::Initialize", "IComponentData::CreateComponent", "IComponent::Initialize",
                     "IComponent::Notify(MMCN_ACTIVATE)", "IExtendControlbar::SetControlbar", kScopeDataObject,
                     "IComponentData::Notify(MMCN_EXPAND)"}));
    EXPECT_TRUE(session.console().scope_item(session.root())->expanded);
    ASSERT_EQ(session.console().scope_images().strips().size(), 1u);
    EXPECT_EQ(session.console().scope_images().strips()[0].count, 4);
  }
  CoFreeUnusedLibraries();
}

TEST_F(Session, SelectingAScopeItemSendsTheConsolesSequence) {
  ASSERT_EQ(session_->select(machines_), S_OK);
  // Machines was not expanded yet, so selecting it expands it first; nothing was shown before, so
  // no deselect or hide comes ahead; a second data object goes with the view.
  EXPECT_EQ(session_->take_calls(),
            (Calls{kScopeDataObject, "IComponentData::Notify(MMCN_EXPAND)", "IComponent::GetResultViewType",
                   kScopeDataObject, "IComponent::Notify(MMCN_ADD_IMAGES)", "IComponent::Notify(MMCN_SHOW)",
                   "IComponent::Notify(MMCN_SELECT)", "IExtendControlbar::ControlbarNotify(MMCN_SELECT)"}));
  // The verbs are the ones the snap-in set while handling MMCN_SELECT for Machines.
  EXPECT_TRUE(console().verb_state(MMC_VERB_RENAME, ENABLED));
  EXPECT_FALSE(console().verb_state(MMC_VERB_DELETE, ENABLED));

  // Another item: the one shown is deselected and hidden first; an item
  // expanded already is not expanded again; a web view gets no MMCN_SHOW.
  ASSERT_EQ(session_->expand(status_), S_OK);
  session_->take_calls();
  ASSERT_EQ(session_->select(status_), S_OK);
  // Machines is deselected (with the control bar) and hidden first; Status, expanded above, gets
  // no second MMCN_EXPAND, and as a web view no MMCN_SHOW after MMCN_ADD_IMAGES.
  EXPECT_EQ(session_->take_calls(),
            (Calls{kScopeDataObject, "IComponent::Notify(MMCN_SELECT)", "IExtendControlbar::ControlbarNotify(MMCN_SELECT)",
                   "IComponent::Notify(MMCN_SHOW)", "IComponent::GetResultViewType", kScopeDataObject,
                   "IComponent::Notify(MMCN_ADD_IMAGES)", "IComponent::Notify(MMCN_SELECT)",
                   "IExtendControlbar::ControlbarNotify(MMCN_SELECT)"}));
  EXPECT_EQ(session_->shown_item(), status_);
  EXPECT_TRUE(console().verb_state(MMC_VERB_DELETE, ENABLED));
}

// The verbs of a scope item right-clicked but not shown come from a passing
// selection of it; the selection before (here a machine of the list shown)
// is sent again, so its verbs are back, and a refresh reaches the item.
TEST_F(Session, AnItemNotShownGetsItsVerbsInPassingAndItsOwnRefresh) {
  ASSERT_EQ(session_->select(machines_), S_OK);
  ASSERT_EQ(session_->select_results({0}), S_OK);
  session_->take_calls();
  using Verbs = std::set<MMC_CONSOLE_VERB>;
  // Status is not shown, so its verbs come from selecting it in passing.
  EXPECT_EQ(session_->scope_item_verbs(status_), (Verbs{MMC_VERB_DELETE, MMC_VERB_RENAME, MMC_VERB_REFRESH}));
  // In order: Status's data object, its passing select and deselect, each with the control bar;
  // then the shown folder's data object, asked for either way; then the selected machine's data
  // object from the component and its select sent again.
  EXPECT_EQ(session_->take_calls(),
            (Calls{kScopeDataObject, "IComponent::Notify(MMCN_SELECT)", "IExtendControlbar::ControlbarNotify(MMCN_SELECT)",
                   "IComponent::Notify(MMCN_SELECT)", "IExtendControlbar::ControlbarNotify(MMCN_SELECT)",
                   kScopeDataObject, "IComponent::QueryDataObject", "IComponent::Notify(MMCN_SELECT)",
                   "IExtendControlbar::ControlbarNotify(MMCN_SELECT)"}));
  EXPECT_EQ(session_->shown_item(), machines_);
  // The folder shown, while a machine is selected, has its own verbs, read
  // in passing too; the machine's are set back.
  EXPECT_EQ(session_->scope_item_verbs(machines_), (Verbs{MMC_VERB_RENAME, MMC_VERB_REFRESH}));
  EXPECT_EQ(session_->take_calls().size(), 9u);
  // The selected machine's select, sent last, set its own verbs back, and the properties verb is
  // among them.
  EXPECT_TRUE(console().verb_state(MMC_VERB_PROPERTIES, ENABLED)) << "the machine's verbs again";
  // Once the folder is selected again, its verbs are read as they are.
  ASSERT_EQ(session_->select(machines_), S_OK);
  session_->take_calls();
  EXPECT_EQ(session_->scope_item_verbs(machines_), (Verbs{MMC_VERB_RENAME, MMC_VERB_REFRESH}));
  // Selecting Machines made its verbs its own again, so they are read from the console's verb
  // states with no call to the snap-in.
  EXPECT_TRUE(session_->take_calls().empty());

  std::vector<std::wstring> shown;
  // Answers every message box with IDOK and keeps its text, so the snap-in's message during the
  // refresh is seen without a window.
  console().set_message_box_answerer([&shown](const MessageShown& message) {
    shown.push_back(message.text);
    return IDOK;
  });
  // Refreshed in passing: the shown folder's data object is asked for again.
  EXPECT_EQ(session_->refresh_scope(status_), S_OK);
  // Status's data object and MMCN_REFRESH, then the shown folder's data object asked for again
  // because Status is not the item shown.
  EXPECT_EQ(session_->take_calls(), (Calls{kScopeDataObject, "IComponent::Notify(MMCN_REFRESH)", kScopeDataObject}));
  EXPECT_EQ(shown, std::vector<std::wstring>{L"Refreshed Status"});
}

TEST_F(Session, RenamingInPlaceTakesTheNameTheSnapinAccepts) {
  ASSERT_EQ(session_->rename_scope(machines_, L"Computers"), S_OK);
  EXPECT_EQ(session_->take_calls(), (Calls{kScopeDataObject, "IComponentData::Notify(MMCN_RENAME)"}));
  EXPECT_EQ(session_->scope_text(machines_), L"Computers");

  // The sample answers S_FALSE to a name containing '|', and the console keeps the name taken
  // before.
  EXPECT_EQ(session_->rename_scope(machines_, L"a|b"), S_FALSE);
  EXPECT_EQ(session_->scope_text(machines_), L"Computers");
  EXPECT_EQ(session_->rename_scope(987, L"x"), E_INVALIDARG);
}

TEST_F(Session, DeletingTheItemShownMovesTheSelectionToItsParent) {
  ASSERT_EQ(session_->select(status_), S_OK);
  session_->take_calls();
  ASSERT_EQ(session_->delete_scope(status_), S_OK);
  const Calls calls = session_->take_calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], kScopeDataObject);
  // Inside its handling of MMCN_DELETE the snap-in deletes the item; because Status was shown, the
  // session first selects its parent, which hides Status, so MMCN_SHOW appears among the later
  // calls.
  EXPECT_EQ(calls[1], "IComponentData::Notify(MMCN_DELETE)");
  // Inside the snap-in's DeleteItem the status folder is left for its parent.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "IComponent::Notify(MMCN_SHOW)"), calls.end());
  EXPECT_EQ(console().scope_item(status_), nullptr);
  EXPECT_EQ(session_->children(session_->root()), std::vector<HSCOPEITEM>{machines_});
  EXPECT_EQ(session_->shown_item(), session_->root());
}

TEST_F(Session, AFolderTheSnapinKeepsStaysOnDelete) {
  // The sample refuses to delete the Machines folder: S_FALSE comes back and the item stays.
  EXPECT_EQ(session_->delete_scope(machines_), S_FALSE);
  EXPECT_NE(console().scope_item(machines_), nullptr);
}

TEST_F(Session, CollapsingSendsAnExpandFalseAndKeepsTheChildren) {
  // S_FALSE is the sample's answer to MMCN_EXPAND FALSE; the children stay, since collapsing only
  // changes what is on the screen.
  ASSERT_EQ(session_->collapse(session_->root()), S_FALSE);
  EXPECT_EQ(session_->take_calls(), (Calls{kScopeDataObject, "IComponentData::Notify(MMCN_EXPAND)"}));
  EXPECT_EQ(session_->children(session_->root()).size(), 2u);
}

TEST_F(Session, RemovingChildrenDropsThemAndTheNextExpansionAsksAgain) {
  ASSERT_EQ(session_->remove_children(session_->root()), S_OK);
  EXPECT_EQ(session_->take_calls(), (Calls{kScopeDataObject, "IComponentData::Notify(MMCN_REMOVE_CHILDREN)"}));
  EXPECT_TRUE(session_->children(session_->root()).empty());
  EXPECT_FALSE(console().scope_item(session_->root())->expanded);
  IConsoleNameSpace2& name_space = console();
  // The console's Expand reaches the session through its ConsoleState::Owner expand, so the
  // snap-in adds the two children again.
  ASSERT_EQ(name_space.Expand(session_->root()), S_OK);
  EXPECT_EQ(session_->children(session_->root()).size(), 2u);
}

TEST_F(Session, ClosingHidesTheItemShownThenRemovesTheTreeAndDestroys) {
  ASSERT_EQ(session_->select(machines_), S_OK);
  session_->take_calls();
  session_->close();
  // The shown item is deselected and hidden, the control bar is taken away, the component is
  // destroyed, the static node's children are removed, and the component data is destroyed last.
  EXPECT_EQ(session_->take_calls(),
            (Calls{kScopeDataObject, "IComponent::Notify(MMCN_SELECT)", "IExtendControlbar::ControlbarNotify(MMCN_SELECT)",
                   "IComponent::Notify(MMCN_SHOW)", "IExtendControlbar::SetControlbar", "IComponent::Destroy",
                   kScopeDataObject, "IComponentData::Notify(MMCN_REMOVE_CHILDREN)", "IComponentData::Destroy"}));
  EXPECT_TRUE(session_->children(session_->root()).empty());
  // A second close sends nothing, since a session is taken out of the console once.
  session_->close();
  EXPECT_TRUE(session_->take_calls().empty());
}

TEST_F(Session, UpdateAllViewsReachesTheComponentAsAViewChange) {
  ASSERT_EQ(session_->select(machines_), S_OK);
  session_->take_calls();
  // The new-machine command adds a machine and has the snap-in call UpdateAllViews, which the
  // session passes on to the component as MMCN_VIEW_CHANGE.
  ASSERT_EQ(session_->scope_command(kCommandNewMachine, machines_), S_OK);
  const Calls calls = session_->take_calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "IComponent::Notify(MMCN_VIEW_CHANGE)"), calls.end());
  ASSERT_EQ(console().result_items().size(), 3u);
  // The added machine is the third result item, at index 2.
  EXPECT_EQ(session_->result_text(2, 0), L"machine 3");
}

TEST_F(Session, TheNameSpaceIsWalkedAndChangedThroughItsInterface) {
  IConsoleNameSpace2& name_space = console();
  HSCOPEITEM child = 0;
  MMC_COOKIE cookie = 0;
  ASSERT_EQ(name_space.GetChildItem(session_->root(), &child, &cookie), S_OK);
  EXPECT_EQ(child, machines_);
  EXPECT_EQ(cookie, console().scope_item(machines_)->cookie);
  HSCOPEITEM next = 0;
  ASSERT_EQ(name_space.GetNextItem(machines_, &next, &cookie), S_OK);
  EXPECT_EQ(next, status_);
  // After the last child, GetNextItem still succeeds and gives 0.
  ASSERT_EQ(name_space.GetNextItem(status_, &next, &cookie), S_OK);
  EXPECT_EQ(next, 0);
  HSCOPEITEM parent = 0;
  ASSERT_EQ(name_space.GetParentItem(status_, &parent, &cookie), S_OK);
  EXPECT_EQ(parent, session_->root());
  // The static node's cookie is 0.
  EXPECT_EQ(cookie, 0);

  SCOPEDATAITEM item;
  item.ID = status_;
  item.mask = SDI_STR | SDI_IMAGE;
  item.displayname = const_cast<LPOLESTR>(L"State");
  item.nImage = 3;
  // Only the text and the image are set, as the mask says.
  ASSERT_EQ(name_space.SetItem(&item), S_OK);
  EXPECT_EQ(session_->scope_text(status_), L"State");
  SCOPEDATAITEM read;
  read.ID = status_;
  read.mask = SDI_IMAGE | SDI_OPENIMAGE | SDI_PARAM;
  ASSERT_EQ(name_space.GetItem(&read), S_OK);
  EXPECT_EQ(read.nImage, 3);
  // The open image is outside the SetItem mask above, so it keeps the 2 it had.
  EXPECT_EQ(read.nOpenImage, 2);
  EXPECT_EQ(read.lParam, console().scope_item(status_)->cookie);
}

TEST_F(Session, SelectScopeItemIsKeptForTheWindowToFollow) {
  IConsole2& console_calls = console();
  // The console records the request in scope_selections, where the window can follow it; an
  // unknown item gives E_INVALIDARG.
  ASSERT_EQ(console_calls.SelectScopeItem(status_), S_OK);
  EXPECT_EQ(console().scope_selections(), std::vector<HSCOPEITEM>{status_});
  EXPECT_EQ(console_calls.SelectScopeItem(999), E_INVALIDARG);
}

}  // namespace
