#pragma once
// The scope pane with a database node "Lab" (see scope_fixture.h), its
// Configuration Manager and the folders below it, and a MASTER repository
// share \\depot\master whose folder lies in the test's root, so that the
// share files are read and written through the real path mapping and share
// connection.
#include <filesystem>
#include <string>

#include "testing/console/scope_fixture.h"
#include "platform/fs/paths/roots.h"
#include "platform/text/bounded_copy.h"
#include "platform/ui/message_box.h"

namespace quillane_testing {

class ConfigurationTest : public ScopeDatabaseTest {
 protected:
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    share_ = tolmira::fs::net_dir() / "depot" / "master";
    std::filesystem::create_directories(share_);
    DBCONNECTINFO& info = *databaseNode_->m_pConnectInfo;
    tolmira::text::copy_bounded(info.szMasterRepPath, L"\\\\depot\\master\\");
    tolmira::text::copy_bounded(info.szMasterRepUser, L"DEPOT\\share");
    tolmira::text::copy_bounded(info.szMasterRepPassword, L"pw");

    NODEINFO header = Header(L"Configuration Manager", NODETYPE_CONFIGURATION_MANAGER, databaseNode_);
    configuration_ = scope_->CreateNode(databaseNode_, &header, true, true);
    users_ = Folder(L"User Permissions", NODETYPE_USER_PERMISSIONS);
    subnets_ = Folder(L"Subnets", NODETYPE_SUBNETS);
    repositories_ = Folder(L"Software Repositories", NODETYPE_REPOSITORIES);
    ranges_ = Folder(L"IP Ranges", NODETYPE_IP_RANGES);
  }

  CNode* Folder(const wchar_t* name, std::int32_t type) {
    NODEINFO header = Header(name, type, configuration_);
    return scope_->CreateNode(configuration_, &header, true, true);
  }

  // The node becomes the console's current node, as a menu command finds it.
  void MakeCurrent(const CNode* node) { driver_->scope_data_object(node->m_hScopeItem); }

  // Message boxes that ask Yes or No get `answer`; the others OK.
  void AnswerQuestions(int answer) {
    tolmira::ui::SetMessageBoxAnswerer([this, answer](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return (request.type & tolmira::ui::MB_YESNO) != 0 ? answer : tolmira::ui::IDOK;
    });
  }

  std::wstring LastBoxText() const { return boxes_.empty() ? std::wstring() : boxes_.back().text; }

  std::filesystem::path share_;
  CNode* configuration_ = nullptr;
  CNode* users_ = nullptr;
  CNode* subnets_ = nullptr;
  CNode* repositories_ = nullptr;
  CNode* ranges_ = nullptr;
};

}  // namespace quillane_testing
