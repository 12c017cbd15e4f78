#pragma once
// The result pane's fixture: a console with the database "Lab" open on
// seeded rows, its folders expanded as an administrator opens them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "console/result/Component.h"
#include "testing/console/scope_fixture.h"
#include "console/util/files/FileVersionText.h"
#include "platform/fs/paths/roots.h"

namespace result_testing {

using quillane_testing::Header;

// The console opens "Lab" on a seeded database, and every node below it is
// built by the scope pane's own populate operations, from these rows: the
// view "All Clients" groups by group1 and group2 (two levels); North/East
// holds Alpha and Zulu, South/West holds Echo. Each list of the tree has
// one entry: a software category with a package, a pending update, a
// subnet, a default configuration, a client listing of North/East and a log
// report; the console user administers the database.
class ResultPaneTest : public scope_testing::ScopePaneFixture {
 protected:
  void SetUp() override {
    ScopePaneFixture::SetUp();
    if (HasFatalFailure()) return;
    MakeDatabaseOpenable();
    // The MASTER share, where the IP Ranges folder reads its file.
    std::filesystem::create_directories(tolmira::fs::net_dir() / "depot" / "master");
    SeedRows();
    StartScopePane();
    ASSERT_FALSE(HasFatalFailure());
    db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, SWMGR, REPORT, VIEWNAME) VALUES (?, 1, 1, 1, 'All Clients')",
                 {scope_->ConsoleUserName()});

    databaseNode_ = AddAndOpenDatabaseNode(quillane_testing::ConnectionRecord(database()));
    ASSERT_NE(databaseNode_->m_pDatabaseHandle, nullptr);
    // The folders are opened as the administrator opens them in the tree.
    for (const std::int32_t type : {NODETYPE_CLIENT_MANAGER, NODETYPE_SOFTWARE_MANAGER, NODETYPE_REPORT_MANAGER,
                                    NODETYPE_CLIENT_LISTINGS, NODETYPE_LOG_REPORTS, NODETYPE_CONFIGURATION_MANAGER}) {
      ASSERT_NE(Folder(type), nullptr) << type;
      ASSERT_EQ(driver_->expand(Item(Folder(type))), S_OK) << type;
    }
    manager_ = Folder(NODETYPE_CLIENT_MANAGER);
    north_ = Child(manager_, L"North");
    ASSERT_NE(north_, nullptr);
    ASSERT_EQ(driver_->expand(Item(north_)), S_OK);
    east_ = Child(north_, L"East");
    ASSERT_NE(east_, nullptr);
    ASSERT_TRUE(boxes_.empty()) << std::string(boxes_[0].text.begin(), boxes_[0].text.end());
  }

  void SeedRows() {
    for (const auto& [mac, name, group1, group2] :
         {std::tuple{L"0A0000000001", L"Alpha", L"North", L"East"}, std::tuple{L"0A0000000026", L"Zulu", L"North", L"East"},
          std::tuple{L"0A0000000005", L"Echo", L"South", L"West"}}) {
      db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, GROUP2, OS) VALUES (?, ?, ?, ?, 'CE')",
                   {mac, name, group1, group2});
    }
    db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1', GROUP2 = 'group2' WHERE VIEWNAME = 'All Clients'");
    db().execute(L"UPDATE GROUPTYPE SET GROUPDSC = 'Building' WHERE GROUPNM = 'group1'");
    db().execute(L"UPDATE GROUPTYPE SET GROUPDSC = 'Floor' WHERE GROUPNM = 'group2'");
    db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES ('Office', 'Office tools', 0, 1)");
    db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, ACTIVE) VALUES ('Writer', 'Office', 'Words', 1)");
    db().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, CRTUSER, STATUS) VALUES "
                 L"('0A0000000001', 'Writer', 1, 'LOGIN', 'anna', 'PENDING')");
    db().execute(L"INSERT INTO SUBNET (SUBNET, SUBNETDS, SUBNETMASK, IP, SWREPID) VALUES "
                 L"('10.0.0.0', 'Lab net', '255.0.0.0', '10.0.0.1', (SELECT SWREPID FROM SWREPS))");
    db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, OS) VALUES "
                 L"(1, 32, 'Base', 'North', '*', 'CE')");
    db().execute(L"INSERT INTO CLIENTSREPORT (NAME, DESCRIPTION, VIEWNAME, GROUP1, GROUP2) VALUES "
                 L"('Eastern', 'The East floor', 'All Clients', 'North', 'East')");
    db().execute(L"INSERT INTO LOGREPORT (NAME, DESCRIPTION) VALUES ('Everything', 'The whole log')");
    db().execute(L"INSERT INTO LOG (CREATETIME, CLMACADD, ACTION, USERID, ERRCODE) VALUES (?, '0A0000000001', "
                 L"'Rebooted', 'anna', 0)",
                 {tolmira::time::DateTime(2022, 1, 2, 9, 30, 0).to_sql()});
  }

  // The first node of `type` in the database's tree, depth first.
  CNode* Folder(std::int32_t type) const { return Find(databaseNode_, type); }
  static CNode* Find(CNode* node, std::int32_t type) {
    for (const auto& child : node->Children()) {
      if (child->m_nNodeType == type) return child.get();
      if (CNode* found = Find(child.get(), type)) return found;
    }
    return nullptr;
  }
  static CNode* Child(const CNode* node, std::wstring_view name) {
    for (const auto& child : node->Children()) {
      if (name == child->m_szName) return child.get();
    }
    return nullptr;
  }

  std::vector<std::wstring> Titles() const {
    std::vector<std::wstring> titles;
    for (const auto& column : driver_->console().columns()) titles.push_back(column.title);
    return titles;
  }
  int TotalWidth() const {
    int total = 0;
    for (const auto& column : driver_->console().columns()) total += column.width;
    return total;
  }
  CComponent& Pane() { return *static_cast<CComponent*>(driver_->component()); }
  std::wstring Version() {
    std::wstring version;
    quillane::GetFileVersionShort(version);
    return version;
  }

  CNode* databaseNode_ = nullptr;
  CNode* manager_ = nullptr;
  CNode* north_ = nullptr;
  CNode* east_ = nullptr;
};

}  // namespace result_testing
