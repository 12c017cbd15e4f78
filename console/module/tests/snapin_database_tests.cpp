// The snap-in library as a person meets it, on both engines: registered in a
// private root, created through COM by its class id, given a console file
// that names the test's database, and driven through the console host's own
// session: the database node opens, its client groups appear, a group is
// renamed (one audit entry) and the database node is removed, each with the
// notifications the console sends and the texts the user sees. This program
// does not link the snap-in; it takes only the console stream's encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "console/app/SnapinIds.h"
#include "console/scope/open/ConsoleUser.h"
#include "console/scope/persist/ConsoleStream.h"
#include "platform/com/activation/activation.h"
#include "platform/com/servers/server_exports.h"
#include "platform/com/servers/server_library.h"
#include "platform/mmc/console/console_file.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "services/common/service_database_login.h"
#include "testing/console/installed_database_server.h"
#include "testing/console/scope_test_support.h"
#include "testing/db/db_fixture.h"
#include "testing/mmc/snapin_driver.h"
#include "testing/temp_root.h"

namespace {

namespace odbc = tolmira::odbc;
namespace registry = tolmira::registry;
namespace mmcconsole = tolmira::mmc::console;
using scope_testing::AnswerNextDialog;
using scope_testing::DialogShown;
using tolmira::mmc::testing::SnapinDriver;

// A test database made ready for the console (a MASTER repository with a
// share login, set up before, the console user an administrator of it, a
// view grouping by group1 over North: Alpha, Zulu and South: Echo), the
// database server and the snap-in registered in the test's root, and a
// console file naming the database as "Lab".
class SnapinDatabaseTest : public tolmira::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_schema();
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\depot\\master', SWREPUSR = 'share', SWREPPWD = '8F88'");
    db().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
    db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1' WHERE VIEWNAME = 'All Clients'");
    for (const auto& [mac, name, group] : {std::tuple{L"0A0000000001", L"Alpha", L"North"},
                                           std::tuple{L"0A0000000026", L"Zulu", L"North"},
                                           std::tuple{L"0A0000000005", L"Echo", L"South"}}) {
      db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, OS) VALUES (?, ?, ?, 'CE')", {mac, name, group});
    }
    registry::Key key;
    key.create(registry::HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\MMC\\SnapIns");
    key.create(registry::HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\MMC\\NodeTypes");
    const tolmira::com::ServerLibrary library(QUILLANE_FILE);
    ASSERT_TRUE(library.is_loaded()) << library.error();
    const auto registerServer = library.entry<tolmira::com::DllRegisterServerFunction>(tolmira::com::kDllRegisterServer);
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
    quillane_testing::InstallDatabaseServer(GORVANTREL_FILE, root_.path());
    ASSERT_FALSE(HasFatalFailure());

    // The console's login is the shared one: the file holds no password.
    const DBCONNECTINFO info = scope_testing::ConnectionRecord(database());
    const std::wstring settings = config_names::kServiceRootKey;
    registry::write_string(registry::HKEY_LOCAL_MACHINE, settings, kDatabaseUserValue,
                           tolmira::text::field_view(info.szUser));
    registry::write_string(registry::HKEY_LOCAL_MACHINE, settings, kDatabasePasswordValue,
                           ScramblePassword(tolmira::text::field_view(info.szPassword)));
    const ConsoleUserResult user = ReadConsoleUserName();
    ASSERT_EQ(user.error, 0);
    db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, SWMGR, REPORT, VIEWNAME) VALUES (?, 1, 0, 0, 'All Clients')",
                 {user.name});

    const ConsoleNodeRecord lab{info.nDatabaseType, std::wstring(tolmira::text::field_view(info.szServer)), L"Lab",
                                L"The lab's terminals"};
    consoleFile_ = root_.path() / "lab.tmc";
    ASSERT_EQ(mmcconsole::write_console_file(consoleFile_, {CLSID_ComponentData, EncodeConsoleStream({&lab, 1})}),
              L"");

    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return tolmira::ui::IDOK;
    });
  }

  void TearDown() override {
    tolmira::ui::SetMessageBoxAnswerer(nullptr);
    CoFreeUnusedLibraries();
    DbTest::TearDown();
  }

  std::vector<std::wstring> Group1s() {
    return scope_testing::ColumnTexts(db(), L"SELECT GROUP1 FROM CLIENTS ORDER BY CLMACADD");
  }

  std::vector<std::wstring> Texts(SnapinDriver& driver, HSCOPEITEM parent) {
    std::vector<std::wstring> texts;
    for (const HSCOPEITEM child : driver.children(parent)) texts.push_back(driver.scope_text(child));
    return texts;
  }

  tolmira::testing::TempRoot root_;
  std::filesystem::path consoleFile_;
  std::vector<std::wstring> boxes_;
};

TEST_P(SnapinDatabaseTest, OpensTheConsoleFilesDatabaseRenamesAGroupAndRemovesTheDatabase) {
  const auto file = mmcconsole::read_console_file(consoleFile_);
  ASSERT_TRUE(std::holds_alternative<mmcconsole::ConsoleFile>(file)) << tolmira::text::narrow(std::get<std::wstring>(file));
  const auto& [snapin, stream] = std::get<mmcconsole::ConsoleFile>(file);
  {
    SnapinDriver driver(snapin);
    ASSERT_TRUE(driver.created()) << std::hex << driver.creation_result();
    ASSERT_EQ(driver.initialize(), S_OK);
    ASSERT_EQ(driver.load_state(stream), S_OK);
    driver.clear_snapin_calls();

    // The root shows the file's database; expanding it opens the database.
    ASSERT_EQ(driver.expand(driver.root()), S_OK);
    EXPECT_EQ(Texts(driver, driver.root()), std::vector<std::wstring>{L"Lab"});
    const HSCOPEITEM lab = driver.child_named(driver.root(), L"Lab");
    ASSERT_EQ(driver.expand(lab), S_OK);
    EXPECT_EQ(Texts(driver, lab), (std::vector<std::wstring>{L"Client Manager", L"Software Manager", L"Update Manager",
                                                             L"Report Manager", L"Configuration Manager"}));
    const HSCOPEITEM manager = driver.child_named(lab, L"Client Manager");
    ASSERT_EQ(driver.expand(manager), S_OK);
    EXPECT_EQ(Texts(driver, manager), (std::vector<std::wstring>{L"North", L"South"}));
    EXPECT_EQ(driver.snapin_calls(),
              (std::vector<std::string>{"IComponentData::QueryDataObject", "IComponentData::Notify(MMCN_EXPAND)",
                                        "IComponentData::QueryDataObject", "IComponentData::Notify(MMCN_EXPAND)",
                                        "IComponentData::QueryDataObject", "IComponentData::Notify(MMCN_EXPAND)"}));
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : tolmira::text::narrow(boxes_[0]));

    // Renaming a group moves all its clients, with one audit entry.
    driver.clear_snapin_calls();
    const HSCOPEITEM north = driver.child_named(manager, L"North");
    ASSERT_EQ(driver.rename_scope(north, L"West"), S_OK);
    EXPECT_EQ(driver.snapin_calls(),
              (std::vector<std::string>{"IComponentData::QueryDataObject", "IComponentData::Notify(MMCN_RENAME)"}));
    EXPECT_EQ(driver.scope_text(north), L"West");
    EXPECT_EQ(Group1s(), (std::vector<std::wstring>{L"West", L"South", L"West"}));
    const std::vector<std::wstring> actions = scope_testing::LoggedActions(db());
    EXPECT_EQ(std::count(actions.begin(), actions.end(), L"Changed group name from \"North\" to \"West\""), 1);
    // A refused name is the user's warning, and nothing changes.
    EXPECT_EQ(driver.rename_scope(north, L"O'Brien"), S_FALSE);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0],
              L"Group names must contain more than just spaces and cannot use the following characters: ' |");
    EXPECT_EQ(driver.scope_text(north), L"West");

    // Removing the database node asks first, then takes it out of the
    // console only.
    driver.clear_snapin_calls();
    std::vector<DialogShown> shown;
    AnswerNextDialog("yes", shown);
    ASSERT_EQ(driver.delete_scope(lab), S_OK);
    EXPECT_EQ(driver.snapin_calls(),
              (std::vector<std::string>{"IComponentData::QueryDataObject", "IComponentData::Notify(MMCN_DELETE)"}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Confirm Remove");
    EXPECT_EQ(shown[0].text, L"Are you sure you want to remove the database \"Lab\" from the MMC console?");
    EXPECT_TRUE(driver.children(driver.root()).empty());
    EXPECT_EQ(Group1s(), (std::vector<std::wstring>{L"West", L"South", L"West"}));

    // The console file saved now holds no database.
    std::vector<std::uint8_t> saved;
    ASSERT_EQ(driver.save_state(saved), S_OK);
    EXPECT_EQ(saved, EncodeConsoleStream({}));
  }
  CoFreeUnusedLibraries();
  EXPECT_FALSE(quillane_testing::IsLibraryLoaded(QUILLANE_FILE));
}

TOLMIRA_DB_TEST_SUITE(SnapinDatabaseTest);

}  // namespace
