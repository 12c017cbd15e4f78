#pragma once
// The client commands' fixture: the console opens "Lab" on a seeded
// database whose MASTER repository is the share \\localhost\rep of the
// test's private root, the console user administers it, the view "All
// Clients" groups by group1, and the group North holds the clients Alpha
// (10.0.0.7, "CE") and Bravo (no address, "LX"). The list of North is shown.
#include <filesystem>
#include <string>

#include "common/password_scrambler.h"
#include "console/result/Component.h"
#include "platform/text/text.h"
#include "testing/console/scope_fixture.h"

namespace result_testing {

inline constexpr const wchar_t* kAlphaMac = L"0A0000000001";
inline constexpr const wchar_t* kBravoMac = L"0A0000000002";

class ClientCommandsTest : public scope_testing::ScopePaneFixture {
 protected:
  void SetUp() override {
    ScopePaneFixture::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(MasterFolder());
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\localhost\\rep', SWREPUSR = 'DOM\\admin', SWREPPWD = ? "
                 L"WHERE SWREPID = 1",
                 {ScramblePassword(L"secret")});
    db().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
    db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1' WHERE VIEWNAME = 'All Clients'");
    SeedClients();
    StartScopePane();
    ASSERT_FALSE(HasFatalFailure());
    db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, VIEWNAME) VALUES (?, 1, 'All Clients')",
                 {scope_->ConsoleUserName()});
    databaseNode_ = AddAndOpenDatabaseNode(quillane_testing::ConnectionRecord(database()));
    ASSERT_NE(databaseNode_->m_pDatabaseHandle, nullptr) << (boxes_.empty() ? "" : tolmira::text::narrow(boxes_[0].text));
    manager_ = Find(databaseNode_, NODETYPE_CLIENT_MANAGER);
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(driver_->expand(Item(manager_)), S_OK);
    north_ = Find(manager_, NODETYPE_GROUP_LEVEL1);
    ASSERT_NE(north_, nullptr);
    ASSERT_EQ(driver_->select(Item(north_)), S_OK);
    ASSERT_GE(north_->Children().size(), 2u);
    alpha_ = north_->Children()[0].get();
    bravo_ = north_->Children()[1].get();
    ASSERT_TRUE(boxes_.empty()) << std::string(boxes_[0].text.begin(), boxes_[0].text.end());
  }

  // Clients written with the schema's other columns empty; more rows may
  // be added by a suite before the console opens the database.
  virtual void SeedClients() {
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, GROUP1, OS) VALUES (?, 'Alpha', '10.0.0.7', "
                 L"'North', 'CE')",
                 {std::wstring(kAlphaMac)});
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, OS) VALUES (?, 'Bravo', 'North', 'LX')",
                 {std::wstring(kBravoMac)});
  }

  static CNode* Find(const CNode* node, std::int32_t type) {
    for (const auto& child : node->Children()) {
      if (child->m_nNodeType == type) return child.get();
      if (CNode* found = Find(child.get(), type)) return found;
    }
    return nullptr;
  }

  std::filesystem::path MasterFolder() const { return root_.path() / "shares" / "rep"; }
  // The temporary scripts in the MASTER folder.
  std::vector<std::filesystem::path> Scripts() const {
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(MasterFolder())) {
      if (entry.path().extension() == ".scr") scripts.push_back(entry.path());
    }
    return scripts;
  }
  // "MAC ACTION" of every RTPEND row, in order.
  std::vector<std::wstring> Queued() {
    std::vector<std::wstring> rows;
    tolmira::odbc::Statement query(db(), L"SELECT CLMACADD, ACTION FROM RTPEND ORDER BY RTPENDID");
    query.execute({});
    while (query.fetch()) rows.push_back(query.get_text(1).value_or(L"") + L" " + query.get_text(2).value_or(L""));
    return rows;
  }
  // The messages shown, in order.
  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    return texts;
  }
  // Answers every box with `answer` from here on, still recording it.
  void AnswerBoxes(int answer) {
    tolmira::ui::SetMessageBoxAnswerer([this, answer](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return answer;
    });
  }

  CComponent& Pane() { return *static_cast<CComponent*>(driver_->component()); }

  CNode* databaseNode_ = nullptr;
  CNode* manager_ = nullptr;
  CNode* north_ = nullptr;
  CNode* alpha_ = nullptr;
  CNode* bravo_ = nullptr;
};

}  // namespace result_testing
