// A database node closes its connection when it goes: a real Gorvantrel,
// created through COM in a private root, on a SQLite database in WAL mode,
// whose "-wal" file SQLite removes when the last connection to it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/app/QuillaneApp.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "platform/com/activation/activation.h"
#include "platform/odbc/connection.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "testing/console/installed_database_server.h"
#include "testing/db/db_fixture.h"
#include "testing/temp_root.h"

namespace {

namespace stdfs = std::filesystem;

TEST(CNodeDatabase, DestroyingADatabaseNodeClosesItsConnection) {
  const tolmira::testing::TempRoot root;
  const tolmira::testing::TestDatabase database(tolmira::odbc::Engine::sqlite);
  {
    tolmira::odbc::Connection schema(database.connection_string());
    tolmira::testing::create_schema(schema);
  }
  quillane_testing::InstallDatabaseServer(GORVANTREL_FILE, root.path());
  ASSERT_FALSE(testing::Test::HasFatalFailure());

  CQuillaneApp& app = GetQuillaneApp();
  ASSERT_EQ(app.AttachDatabaseObject(), S_OK);
  DBCONNECTINFO info = quillane_testing::SqliteConnectionRecord(database.connection_string());
  const stdfs::path walFile = tolmira::text::narrow(tolmira::text::field_view(info.szServer)) + "-wal";

  auto node = std::make_unique<CNode>();
  node->m_nNodeType = NODETYPE_DATABASE;
  node->SetConnectInfo(info, true);
  node->m_pDatabaseHandle = app.m_pDatabase->OpenDatabase(&info);
  ASSERT_NE(node->m_pDatabaseHandle, nullptr) << *app.m_pDatabase->GetLastErrorText();
  const std::wstring user = L"anna";
  ASSERT_TRUE(app.m_pDatabase->InitUserSession(node->m_pDatabaseHandle, &info, &user))
      << *app.m_pDatabase->GetLastErrorText();
  node->AddChild(std::make_unique<CNode>());
  EXPECT_TRUE(stdfs::exists(walFile));

  node.reset();
  EXPECT_FALSE(stdfs::exists(walFile));

  app.ReleaseDatabaseObject();
  EXPECT_EQ(app.m_pDatabase, nullptr);
  CoFreeUnusedLibraries();
}

}  // namespace
