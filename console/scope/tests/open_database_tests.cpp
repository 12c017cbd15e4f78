// Opening a database node and populating its folders, through the console
// host's recording front end against a real Gorvantrel (installed in a
// private root and created through COM) on both engines. Message boxes are
// answered through the dialog layer's seam, the console's own dialogs by
// their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "console/app/DebugOutput.h"
#include "console/controls/VendorList.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "console/util/files/FileVersionText.h"
#include "console/util/system/LoggedOnUser.h"
#include "platform/com/activation/activation.h"
#include "platform/odbc/statement/statement.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "services/common/service_database_login.h"
#include "testing/console/domain_admins.h"
#include "testing/console/installed_database_server.h"
#include "testing/console/scope_test_support.h"
#include "testing/db/db_fixture.h"
#include "testing/mmc/snapin_driver.h"
#include "testing/temp_root.h"

namespace {

namespace odbc = tolmira::odbc;
using scope_testing::AnswerNextDialog;
using scope_testing::DialogShown;

// The same text is expected for a missing SQLite file and for an unreachable PostgreSQL server. It
// is kept verbatim because EXPECT_EQ compares whole strings.
constexpr const wchar_t* kConnectFailed =
    L"Tolmira could not connect to the database: Connection to Database failed.. probably the database DSN might not "
    L"be set up. Please contact your administrator";


// Returns the child names in child order. Callers that don't sort the result depend on that order.
std::vector<std::wstring> Names(const CNode& node) {
  std::vector<std::wstring> names;
  for (const auto& child : node.Children()) names.emplace_back(child->m_szName);
  return names;
}

// Returns the texts of columns 0 through count - 1.
std::vector<std::wstring> Columns(const CNode& node, int count) {
  std::vector<std::wstring> columns;
  for (int index = 0; index < count; ++index) columns.push_back(node.GetColumnText(index));
  return columns;
}

// Returns the first child with the given name, or nullptr if no child has it.
const CNode* Child(const CNode& node, const std::wstring& name) {
  for (const auto& child : node.Children()) {
    if (name == child->m_szName) return child.get();
  }
  return nullptr;
}

// A scope pane in the recording console with one database node "Lab" on the
// test's database, not yet opened. The database has a MASTER repository
// with a share login and has been set up before.
class OpenDatabaseTest : public scope_testing::ScopePaneFixture {
 protected:
  // Order: the base setup, then making the database openable, then starting the scope pane. Only
  // then is the connection record read and the permission row added.
  void SetUp() override {
    ScopePaneFixture::SetUp();
    if (HasFatalFailure()) return;
    MakeDatabaseOpenable();

    StartScopePane();
    ASSERT_FALSE(HasFatalFailure());
    // Tests that change the database or info_ rebuild this record before each open.
    info_ = scope_testing::ConnectionRecord(database());
    // The console user administers the database.
    db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, SWMGR, REPORT, VIEWNAME) VALUES (?, 1, 0, 0, 'All Clients')",
                 {scope_->ConsoleUserName()});
  }

  // Each call adds another database node for info_ and opens it. That is why a test that opens
  // several times finds its latest node as the root's last child.
  CNode* AddAndOpen() { return AddAndOpenDatabaseNode(info_); }

  // Expands a node (making it current first, as the console does).
  void Expand(const CNode* node) { driver_->expand(node->m_hScopeItem); }

  // Selects the database's scope item before the lookup. childType 0 finds a manager folder
  // itself; a configuration type picks one of the Configuration Manager's subfolders.
  CNode* Folder(CNode* database, std::int32_t type, std::int32_t childType = 0) {
    driver_->scope_data_object(database->m_hScopeItem);
    return database->FindNode(type, childType);
  }

  // Result items have no scope item: they are expanded by the dispatch.
  void ExpandItem(CNode* node) {
    // The parent's scope item is selected so that it is current when the node is expanded.
    driver_->scope_data_object(node->m_pParent->m_hScopeItem);
    scope_->ExpandNode(node);
  }

  // The texts of the message boxes shown.
  std::vector<std::wstring> Boxes() const {
    // Copying the texts lets tests compare the boxes against plain string vectors and see every
    // text on failure.
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    return texts;
  }

  // Connection record used by AddAndOpen. Cases change its fields before opening.
  DBCONNECTINFO info_;
};

TEST_P(OpenDatabaseTest, OpensTheDatabaseAndAddsTheManagerFolders) {
  CNode* node = AddAndOpen();
  // Each wide character is converted to char only to print the first box text.
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : std::string(boxes_[0].text.begin(), boxes_[0].text.end()));
  ASSERT_NE(node->m_pDatabaseHandle, nullptr);
  EXPECT_EQ(Names(*node), (std::vector<std::wstring>{L"Client Manager", L"Software Manager", L"Update Manager",
                                                     L"Report Manager", L"Configuration Manager"}));
  // The console driver also sees five scope items, so the folders were inserted into the console
  // and not only added to the node.
  EXPECT_EQ(driver_->children(node->m_hScopeItem).size(), 5u);
  EXPECT_EQ(scope_->MasterRepositoryPath(), L"\\\\depot\\master\\");
  EXPECT_EQ(scope_->MasterRepositoryUser(), L"share");
  EXPECT_EQ(scope_->MasterRepositoryPassword(), L"pw");
  // The password is also copied into the node's fixed-width connection field.
  EXPECT_EQ(tolmira::text::field_view(node->m_pConnectInfo->szMasterRepPassword), L"pw");
  // The view without levels lists clients right below the Client Manager.
  EXPECT_EQ(node->FindNode(NODETYPE_CLIENT_MANAGER, 0)->m_nChildItemType, NODETYPE_CLIENT);

  // Open already: a second open answers false and shows nothing.
  EXPECT_FALSE(scope_->OpenDatabase(node));
  // The second open shows nothing.
  EXPECT_TRUE(boxes_.empty());
  // After the repository name is changed to lowercase, the path is still returned.
  db().execute(L"UPDATE SWREPS SET SWREPNAME = 'master'");
  // As the server hands it out.
  EXPECT_EQ(scope_->GetMasterRepositoryPath(node), L"\\\\depot\\master\\");
}

// A MASTER share without an account, as scripts/run.sh prepares a root (a
// folder of this machine): the repository is there and the database opens.
TEST_P(OpenDatabaseTest, AMasterShareWithoutAnAccountOpens) {
  // Two cases: no user and no password, and a user with no password. Each case rebuilds info_,
  // clears the boxes and adds a new node.
  for (const wchar_t* account : {L"SWREPUSR = NULL, SWREPPWD = NULL", L"SWREPUSR = 'share', SWREPPWD = NULL"}) {
    SCOPED_TRACE(tolmira::text::narrow(account));
    db().execute(std::wstring(L"UPDATE SWREPS SET ") + account);
    info_ = scope_testing::ConnectionRecord(database());
    boxes_.clear();
    CNode* node = AddAndOpen();
    // Comparing with an empty vector prints any box texts on failure.
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
    ASSERT_NE(node->m_pDatabaseHandle, nullptr);
    EXPECT_NE(node->FindNode(NODETYPE_CLIENT_MANAGER, 0), nullptr);
    EXPECT_EQ(scope_->MasterRepositoryPath(), L"\\\\depot\\master\\");
    // A repository without a password reports an empty one.
    EXPECT_EQ(scope_->MasterRepositoryPassword(), L"");
  }
}

TEST_P(OpenDatabaseTest, EachRefusalShowsItsTextAndLeavesTheNodeClosed) {
  std::wstring version;
  // The expected texts and the reset at the end of each case name version 3.02, so the build's
  // version must match.
  ASSERT_TRUE(quillane::GetFileVersionShort(version));
  ASSERT_EQ(version, L"3.02");
  // name labels the trace, arrange breaks info_ or the database, and text is the single box
  // expected.
  const struct Case {
    const char* name;
    std::function<void()> arrange;
    std::wstring text;
  } cases[] = {
      {"a type the console does not open", [this] { info_.nDatabaseType = DBCONNECT_SQLSERVER; },
       L"The database type is invalid.  Tolmira only supports SQLite and PostgreSQL databases."},
      {"a missing file, or a server that is down",
       [this] {
         // SQLite gets a file in a folder that does not exist. PostgreSQL gets loopback port 1.
         // Both cases expect the same connect-failure text.
         if (engine() == odbc::Engine::sqlite) {
           tolmira::text::copy_bounded(info_.szServer, std::wstring_view(L"/nonexistent/tolmira.db"));
         } else {
           tolmira::text::copy_bounded(info_.szServer, std::wstring_view(L"127.0.0.1:1/tolmira"));
         }
       },
       kConnectFailed},
      {"an older schema", [this] { db().execute(L"UPDATE VERSION SET VERSION = '2.5'"); },
       L"The database you are trying to access is older than this version of Tolmira.  Please run version 3.02 of "
       L"the Tolmira Service to update the database."},
      {"a newer schema",
       [this] { db().execute(L"UPDATE VERSION SET VERSION = '4.0', COMPATIBLE = 0"); },
       L"The database you are trying to access is newer than this version of Tolmira.  Please upgrade Tolmira to the "
       L"latest version before trying to access this database."},
      {"no MASTER repository path",
       [this] { db().execute(L"UPDATE SWREPS SET SWREPPATH = NULL"); },
       L"This database contains no software repository information.  Please run the Tolmira Service to correct this "
       L"problem.  If that does not solve the problem then add the database to the console and double-click on the "
       L"error node to manually add the information."},
  };
  // info_ is rebuilt before each arrange, so a change like the SQL Server type in one case does
  // not carry over into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info_ = scope_testing::ConnectionRecord(database());
    c.arrange();
    boxes_.clear();
    CNode* node = AddAndOpen();
    // Each refusal shows exactly one box and leaves the node without a handle or folders.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Boxes()[0], c.text);
    EXPECT_EQ(node->m_pDatabaseHandle, nullptr);
    EXPECT_EQ(node->FindNode(NODETYPE_CLIENT_MANAGER, 0), nullptr);
    // Database changes persist across cases, so the version and the path are restored to let the
    // next case start openable.
    db().execute(L"UPDATE VERSION SET VERSION = '3.02', COMPATIBLE = 0");
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\depot\\master'");
  }
  // The missing repository leaves the error node.
  const CNode& last = *scope_->Root().Children().back();
  ASSERT_EQ(last.Children().size(), 1u);
  EXPECT_EQ(last.Children()[0]->m_nNodeType, NODETYPE_MISSING_REPOSITORY);
  EXPECT_EQ(std::wstring(last.Children()[0]->m_szName), L"Missing Software Repository Location");
  EXPECT_EQ(std::wstring(last.Children()[0]->m_szDescription), L"Double-click this node to correct this problem.");

  // A newer schema marked compatible opens.
  db().execute(L"UPDATE VERSION SET VERSION = '4.0', COMPATIBLE = 1");
  info_ = scope_testing::ConnectionRecord(database());
  boxes_.clear();
  EXPECT_NE(AddAndOpen()->m_pDatabaseHandle, nullptr);
  EXPECT_TRUE(boxes_.empty());
}

// The files below `folder` that hold one of `secrets`, in UTF-8 or UTF-16.
std::vector<std::string> FilesHolding(const std::filesystem::path& folder, const std::vector<std::wstring>& secrets) {
  // Each secret is searched in two encodings. The UTF-16 form pairs each character with a zero
  // byte, which matches little-endian UTF-16 for the ASCII secrets used here.
  std::vector<std::string> encoded;
  for (const std::wstring& secret : secrets) {
    encoded.push_back(tolmira::text::narrow(secret));
    std::string utf16;
    for (const wchar_t c : secret) utf16 += {static_cast<char>(c), '\0'};
    encoded.push_back(utf16);
  }
  std::vector<std::string> holding;
  // Each regular file is read whole in binary. A file is listed once for each encoded secret it
  // contains.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ostringstream content;
    content << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    const std::string text = content.str();
    for (const std::string& secret : encoded) {
      if (text.find(secret) != std::string::npos) holding.push_back(entry.path().string());
    }
  }
  return holding;
}

// The shared database login holds a wrong password: the server refuses it,
// the console asks once for another login and tries once more. What was
// entered reaches no trace, no file of the root and no audit row.
TEST_P(OpenDatabaseTest, ARefusedLoginPromptsOnceForAnotherLogin) {
  // The test is skipped unless the engine is PostgreSQL, because a SQLite database has no login.
  if (engine() != odbc::Engine::postgresql) GTEST_SKIP() << "a SQLite database has no login";
  // The working login is read from info_ before the loop clears it.
  const std::wstring user(tolmira::text::field_view(info_.szUser));
  const std::wstring password(tolmira::text::field_view(info_.szPassword));
  const std::wstring wrong = L"Wr0ng-shared-pa55";
  const std::wstring typedWrong = L"Typ3d-wr0ng-pa55";
  namespace registry = tolmira::registry;
  // The shared login is stored under the service root key with the right user name and the
  // scrambled wrong password. The server then refuses it, and the console has to prompt.
  registry::write_string(registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kDatabaseUserValue, user);
  registry::write_string(registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kDatabasePasswordValue,
                         ScramblePassword(wrong));
  std::vector<std::wstring> traces;
  // The sink collects every debug trace so the traces can be searched for the secrets afterwards.
  SetDebugOutputSink([&traces](std::wstring_view text) { traces.emplace_back(text); });
  const struct {
    const char* name;
    std::wstring entered;
    bool opens;
  } cases[] = {{"the right login entered", password, true}, {"a wrong login entered again", typedWrong, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the first character empties both fixed-width fields. The console then falls back to
    // the shared login on every pass.
    info_.szUser[0] = info_.szPassword[0] = L'\0';  // the console's login is the shared one
    boxes_.clear();
    std::vector<DialogShown> shown;
    // The handler checks that the dialog is networkPassword, that its user field is prefilled with
    // the shared user, and then types the case's password.
    AnswerNextDialog("ok", shown, [&](QWidget& dialog) {
      EXPECT_EQ(dialog.objectName(), "networkPassword");
      EXPECT_EQ(dialog.findChild<QLineEdit*>("user")->text().toStdWString(), user);
      scope_testing::SetField(dialog, "password", c.entered);
    });
    CNode* node = AddAndOpen();
    // Exactly one prompt per open: the console asks once and tries once more.
    ASSERT_EQ(shown.size(), 1u);
    if (c.opens) {
      EXPECT_TRUE(boxes_.empty());
      EXPECT_NE(node->m_pDatabaseHandle, nullptr);
      EXPECT_EQ(node->Children().size(), 5u);
    } else {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(Boxes()[0],
                L"Tolmira could not connect to the database: Client unable to establish connection: the database "
                L"server refused the login.");
      EXPECT_EQ(node->m_pDatabaseHandle, nullptr);
      EXPECT_TRUE(node->Children().empty());
    }
  }
  // The sink is removed before the checks. It captures traces by reference, and leaving it set
  // past this scope would leave it pointing at a dead local.
  SetDebugOutputSink(nullptr);
  const std::vector<std::wstring> secrets{password, wrong, typedWrong};
  std::vector<std::wstring> texts = traces;
  // Every column of every LOG row joins the traces. Columns are numbered from 1, and NULL values
  // become empty text.
  odbc::Statement audit(db(), L"SELECT * FROM LOG");
  audit.execute({});
  while (audit.fetch()) {
    for (std::size_t column = 1; column <= audit.column_count(); ++column) {
      texts.push_back(audit.get_text(column).value_or(L""));
    }
  }
  for (const std::wstring& secret : secrets) {
    // Streaming the text shows where a secret appeared.
    for (const std::wstring& text : texts) EXPECT_EQ(text.find(secret), std::wstring::npos) << text;
  }
  EXPECT_EQ(FilesHolding(root_.path(), secrets), std::vector<std::string>{});
}

TEST_P(OpenDatabaseTest, AFreshDatabaseIsRefusedToAUserOutsideDomainAdmins) {
  std::vector<std::wstring> groups;
  quillane::LoggedOnUser user;
  ASSERT_TRUE(quillane::GetLoggedOnUser(user));
  // If the user belongs to a domain admin group, the refusal under test would not happen, so the
  // test is skipped.
  quillane::GetUserGroups(user.user, groups);
  if (quillane::HasDomainAdminGroup(groups)) GTEST_SKIP() << "the test user is a domain administrator";
  // RUNONCE = 1 marks the database as not yet set up.
  db().execute(L"UPDATE PARAMTR SET RUNONCE = 1");
  CNode* node = AddAndOpen();
  ASSERT_EQ(boxes_.size(), 1u);
  // The message names the user's logon domain.
  EXPECT_EQ(Boxes()[0], L"This database has not been set up yet.  You must be an Administrator on the domain " +
                           user.logon_domain +
                           L" to configure a database for the first time.  Join the group \"Domain Admins\" (on a "
                           L"machine without a domain, the local group \"tolmira-admins\") and start the console "
                           L"again.");
  // The connection stays, without manager folders; another open answers false.
  EXPECT_NE(node->m_pDatabaseHandle, nullptr);
  EXPECT_TRUE(node->Children().empty());
  // The handle is still set, so a second open answers false, as it does for an opened node.
  EXPECT_FALSE(scope_->OpenDatabase(node));
}

TEST_P(OpenDatabaseTest, AFreshDatabaseOpenedByADomainAdministratorAsksForUsersAndIsSetUp) {
  quillane::LoggedOnUser user;
  ASSERT_TRUE(quillane::GetLoggedOnUser(user));
  // Makes the user a domain administrator for this thread under the root, or the test is skipped.
  const scope_testing::DomainAdminsForThisThread admins(root_.path(), user.user);
  if (!admins.active()) GTEST_SKIP() << "no mount namespace for this thread (needs CAP_SYS_ADMIN)";
  std::vector<std::wstring> groups;
  // Checks that the group change worked before the open relies on it.
  ASSERT_EQ(quillane::GetUserGroups(user.user, groups), ERROR_SUCCESS);
  ASSERT_TRUE(quillane::HasDomainAdminGroup(groups));

  db().execute(L"UPDATE PARAMTR SET RUNONCE = 1");
  CNode* node = AddAndOpen();
  // One informational box is shown, and the database still opens with its five folders.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Boxes()[0],
            L"Since this is the first time this database has been used you should add yourself as a Tolmira "
            L"administrator.  Otherwise you will need to log into your domain as \"Administrator\" next time to do "
            L"this.  You can do this from the Configuration Manager's User Permissions node.  Click on the 'Create a "
            L"new user' button.");
  EXPECT_EQ(node->Children().size(), 5u);
  odbc::Statement query(db(), L"SELECT RUNONCE FROM PARAMTR");
  query.execute({});
  ASSERT_TRUE(query.fetch());
  // The first-time setup resets RUNONCE, read back as the text 0.
  EXPECT_EQ(query.get_text(1), std::optional<std::wstring>(L"0"));
}

TEST_P(OpenDatabaseTest, TheClientTreeFollowsTheViewLevelsWithUnassignedClients) {
  // Alpha has all three groups, Bravo only GROUP1, and Charlie none. NULLIF turns the empty
  // strings into NULL.
  for (const auto& [mac, name, g1, g2, g3] :
       {std::tuple{L"0A0000000001", L"Alpha", L"North", L"Floor1", L"Desk"},
        std::tuple{L"0A0000000002", L"Bravo", L"North", L"", L""},
        std::tuple{L"0A0000000003", L"Charlie", L"", L"", L""}}) {
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, GROUP2, GROUP3, MEM, CLIENTID) VALUES "
                 L"(?, ?, NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''), 64, 0)",
                 {std::wstring(mac), std::wstring(name), std::wstring(g1), std::wstring(g2), std::wstring(g3)});
  }
  // Each view sets the CLNTVIEW levels and lists the sorted names expected right below the Client
  // Manager.
  const struct {
    const wchar_t* levels;
    std::vector<std::wstring> top;  // below the Client Manager
  } views[] = {
      {L"GROUP1 = NULL", {L"Alpha", L"Bravo", L"Charlie"}},
      {L"GROUP1 = 'group1'", {L"North", L"Unassigned"}},
      {L"GROUP1 = 'group1', GROUP2 = 'group2'", {L"North", L"Unassigned"}},
      {L"GROUP1 = 'group1', GROUP2 = 'group2', GROUP3 = 'group3'", {L"North", L"Unassigned"}},
  };
  int levels = 0;
  for (const auto& view : views) {
    SCOPED_TRACE(levels);
    // All three levels are cleared first, so a level from the previous view cannot remain.
    db().execute(std::wstring(L"UPDATE CLNTVIEW SET GROUP1 = NULL, GROUP2 = NULL, GROUP3 = NULL"));
    db().execute(std::wstring(L"UPDATE CLNTVIEW SET ") + view.levels);
    // A new database node is opened on each pass, so its tree follows the current view.
    CNode* database = AddAndOpen();
    CNode* manager = Folder(database, NODETYPE_CLIENT_MANAGER);
    ASSERT_NE(manager, nullptr);
    Expand(manager);
    std::vector<std::wstring> top = Names(*manager);
    // The names are sorted because the expected lists are sorted. Unassigned sorts after North.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, view.top);
    if (levels == 0) {
      const CNode& alpha = *Child(*manager, L"Alpha");
      EXPECT_EQ(alpha.m_nNodeType, NODETYPE_CLIENT);
      EXPECT_EQ(alpha.GetColumnText(0), L"Alpha");
      // Column 3 is the MAC address, column 10 shows the MEM value 64, and column 20 is the text
      // GetVendorName gives for 0.
      EXPECT_EQ(alpha.GetColumnText(3), L"0A0000000001");
      EXPECT_EQ(alpha.GetColumnText(10), L"64");
      EXPECT_EQ(alpha.GetColumnText(20), quillane::GetVendorName(0));
    } else {
      // "Unassigned" lists clients from its level on; North goes down to the last level.
      const CNode* unassigned = Child(*manager, L"Unassigned");
      EXPECT_EQ(unassigned->m_nChildItemType, NODETYPE_CLIENT);
      EXPECT_EQ(unassigned->m_nNodeType, NODETYPE_GROUP_LEVEL1);
      const CNode* group = Child(*manager, L"North");
      // With one level, North lists clients directly. With more levels it holds groups, so its
      // child item type is 0.
      EXPECT_EQ(group->m_nChildItemType, levels == 1 ? NODETYPE_CLIENT : 0);
      // Walks down levels - 1 times through the first child. For three levels that reaches types
      // NODETYPE_CLIENT_MANAGER + 2 and then + 3.
      for (int level = 1; level < levels; ++level) {
        Expand(group);
        ASSERT_FALSE(group->Children().empty());
        group = group->Children().front().get();
        EXPECT_EQ(group->m_nNodeType, NODETYPE_CLIENT_MANAGER + level + 1);
      }
      Expand(group);
      std::vector<std::wstring> clients = Names(*group);
      // Alpha is first at the deepest level. With three levels it is the only client that has all
      // three groups.
      EXPECT_EQ(clients.front(), L"Alpha");
      EXPECT_EQ(group->m_nChildItemType, NODETYPE_CLIENT);
      const CNode* deep = group;
      EXPECT_EQ(deep->Children().front()->m_nNodeType, NODETYPE_CLIENT);
    }
    // levels counts the views done: it labels the trace and sets the depth of the walk.
    ++levels;
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(OpenDatabaseTest, EachFolderListsItsEntriesWithTheirColumnTexts) {
  db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME) VALUES ('0A0000000001', 'Alpha')");
  // Office and Hidden are active and Old is inactive. Only Office and Old are expected in the
  // Software Manager below.
  db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES ('Office', 'Office tools', 0, 1), "
               L"('Hidden', 'never shown', 0, 1), ('Old', 'Retired', 0, 0)");
  // Writer is active with a creation time, which shows as month/day/year in 12-hour time, e.g.
  // 03/04/2021 03:06 PM. Calc has no time and is inactive.
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, ACTIVE, CREATETIME) VALUES "
               L"('Writer', 'Office', 'Word processor', 1, ?)",
               {tolmira::time::DateTime(2021, 3, 4, 15, 6, 0).to_sql()});
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, ACTIVE) VALUES ('Calc', 'Office', 'Sheets', 0)");
  // A LOGIN update with no schedule shows Next Boot. The scheduled one shows its formatted time.
  db().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, SCHDATETIME, CRTUSER, STATUS) VALUES "
               L"('0A0000000001', 'Writer', 1, 'LOGIN', NULL, 'anna', 'PENDING')");
  db().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, SCHDATETIME, CRTUSER, STATUS) VALUES "
               L"('0A0000000001', 'Calc', 2, 'SCHEDULED', ?, 'anna', 'ERROR')",
               {tolmira::time::DateTime(2022, 1, 2, 9, 30, 0).to_sql()});
  // The subquery links the subnet to the repository row, shown in its column as MASTER.
  db().execute(L"INSERT INTO SUBNET (SUBNET, SUBNETDS, SUBNETMASK, IP, SWREPID) VALUES "
               L"('10.0.0.0', 'Lab net', '255.0.0.0', '10.0.0.1', (SELECT SWREPID FROM SWREPS))");
  // In the group columns, * shows as < All > and NULL shows as < Unassigned >.
  db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) VALUES "
               L"(1, 32, 'Base', 'North', '*', NULL, 'CE')");
  CNode* database = AddAndOpen();
  ASSERT_NE(database->m_pDatabaseHandle, nullptr);

  CNode* software = Folder(database, NODETYPE_SOFTWARE_MANAGER);
  Expand(software);
  EXPECT_EQ(Names(*software), (std::vector<std::wstring>{L"Office", L"Old"}));
  // Old, the inactive category, gets image 4.
  EXPECT_EQ(software->Children()[1]->m_nImage, 4);
  CNode* office = software->Children()[0].get();
  Expand(office);
  ASSERT_EQ(office->Children().size(), 2u);
  const CNode& calc = *Child(*office, L"Calc");
  const CNode& writer = *Child(*office, L"Writer");
  EXPECT_EQ(Columns(writer, 4),
            (std::vector<std::wstring>{L"Writer", L"Word processor", L"Active", L"03/04/2021 03:06 PM"}));
  EXPECT_EQ(Columns(calc, 4), (std::vector<std::wstring>{L"Calc", L"Sheets", L"Inactive", L"Not Available"}));
  // Calc, the inactive package, gets image 35.
  EXPECT_EQ(calc.m_nImage, 35);

  CNode* updates = Folder(database, NODETYPE_UPDATE_MANAGER);
  Expand(updates);
  ASSERT_EQ(updates->Children().size(), 2u);
  std::vector<std::vector<std::wstring>> rows;
  // Columns are schedule, order, client name, package and status. The rows are sorted because
  // their order isn't fixed, and the date row sorts before Next Boot.
  for (const auto& update : updates->Children()) rows.push_back(Columns(*update, 5));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::vector<std::wstring>>{{L"01/02/2022 09:30 AM", L"2", L"Alpha", L"Calc", L"ERROR"},
                                                          {L"Next Boot", L"1", L"Alpha", L"Writer", L"PENDING"}}));

  CNode* reports = Folder(database, NODETYPE_REPORT_MANAGER);
  Expand(reports);
  EXPECT_EQ(Names(*reports), (std::vector<std::wstring>{L"Log Reports", L"Client Listings"}));

  CNode* configuration = Folder(database, NODETYPE_CONFIGURATION_MANAGER);
  Expand(configuration);
  EXPECT_EQ(Names(*configuration),
            (std::vector<std::wstring>{L"Client Group Types", L"Client Views", L"Default Client Configuration",
                                       L"IP Ranges", L"Preferences", L"Software Repositories", L"Subnets",
                                       L"User Permissions"}));
  // Finds a Configuration Manager subfolder by its type and expands it.
  const auto folder = [&](std::int32_t type) {
    CNode* node = Folder(database, NODETYPE_CONFIGURATION_MANAGER, type);
    Expand(node);
    return node;
  };
  const CNode* images = folder(NODETYPE_DEFAULT_CONFIGURATIONS);
  ASSERT_EQ(images->Children().size(), 1u);
  EXPECT_EQ(Columns(*images->Children()[0], 6),
            (std::vector<std::wstring>{L"Base", L"32", L"North", L"< All >", L"< Unassigned >", L"CE"}));
  const CNode* subnets = folder(NODETYPE_SUBNETS);
  ASSERT_EQ(subnets->Children().size(), 1u);
  EXPECT_EQ(Columns(*subnets->Children()[0], 5),
            (std::vector<std::wstring>{L"10.0.0.1", L"255.0.0.0", L"10.0.0.0", L"MASTER", L"Lab net"}));
  const CNode* repositories = folder(NODETYPE_REPOSITORIES);
  EXPECT_EQ(Columns(*repositories->Children()[0], 3),
            (std::vector<std::wstring>{L"MASTER", L"\\\\depot\\master\\", L"share"}));
  const CNode* views = folder(NODETYPE_CLIENT_VIEWS);
  EXPECT_EQ(Names(*views), (std::vector<std::wstring>{L"All Clients"}));
  EXPECT_EQ(views->Children()[0]->m_nImage, 27);
  const CNode* types = folder(NODETYPE_GROUP_TYPES);
  EXPECT_EQ(types->Children().size(), 3u);
  // Three group types, the first labeled Group 1.
  EXPECT_EQ(types->Children()[0]->GetColumnText(0), L"Group 1");
  const CNode* users = folder(NODETYPE_USER_PERMISSIONS);
  ASSERT_EQ(users->Children().size(), 1u);
  // The only user row is the permission SetUp added, shown as an administrator.
  EXPECT_EQ(users->Children()[0]->GetColumnText(0), scope_->ConsoleUserName());
  EXPECT_EQ(users->Children()[0]->GetColumnText(1), L"Yes");
  const CNode* preferences = folder(NODETYPE_PREFERENCES);
  // Thirteen preference rows; the first and the ninth are checked.
  ASSERT_EQ(preferences->Children().size(), 13u);
  EXPECT_EQ(Columns(*preferences->Children()[0], 3),
            (std::vector<std::wstring>{L"Auto Refresh Timeout", L"10", L"Seconds"}));
  EXPECT_EQ(Columns(*preferences->Children()[8], 3),
            (std::vector<std::wstring>{L"Real-time Command Polling Interval", L"1", L"Seconds"}));
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : std::string(boxes_[0].text.begin(), boxes_[0].text.end()));

  // Without ADMIN, the user list and the preferences are refused.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0");
  for (const std::int32_t type : {NODETYPE_USER_PERMISSIONS, NODETYPE_PREFERENCES}) {
    CNode* node = Folder(database, NODETYPE_CONFIGURATION_MANAGER, type);
    // Dropping the children and the expanded flag makes the next expand query again instead of
    // keeping the earlier listing.
    node->DeleteChildren();
    node->m_bExpanded = false;
    std::vector<DialogShown> shown;
    AnswerNextDialog("ok", shown);
    Expand(node);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
    // After the refusal box, the node stays unexpanded.
    EXPECT_FALSE(node->m_bExpanded);
  }
}

TOLMIRA_DB_TEST_SUITE(OpenDatabaseTest);

}  // namespace
