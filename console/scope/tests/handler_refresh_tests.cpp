// Every command handler whose dialog ends with OK and refreshes a list, as
// one table on both engines: with the item
// selected in the list, the handler runs, and the rows the console then
// lists are read through the snap-in (a row that names a freed node fails
// under AddressSanitizer) and compared with a fresh read of the database.
// The selected item the result pane keeps is either cleared or still a node
// of the tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/scope/populate/PreferenceItems.h"
#include "console/scope/tests/dialog_driver.h"
#include "console/scope/tests/result_pane_fixture.h"
#include "platform/ui/message_box.h"

namespace {

using quillane_testing::DialogDriver;
using scope_testing::SetField;

class HandlerRefreshTest : public result_testing::ResultPaneTest {
 protected:
  // The texts of `column` of every row the console lists, in order: each
  // read through the snap-in, as the window draws it.
  std::vector<std::wstring> Listed(int column) {
    std::vector<std::wstring> texts;
    for (std::size_t row = 0; row < driver_->console().result_items().size(); ++row) {
      texts.push_back(driver_->result_text(static_cast<int>(row), column));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  std::vector<std::wstring> Stored(const wchar_t* sql) {
    std::vector<std::wstring> texts = scope_testing::ColumnTexts(db(), sql);
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  CNode* Opened(std::int32_t type) {
    CNode* folder = Folder(type);
    EXPECT_NE(folder, nullptr) << type;
    if (folder != nullptr) EXPECT_EQ(driver_->expand(Item(folder)), S_OK) << type;
    return folder;
  }
  static CNode* ChildOfType(const CNode* folder, std::int32_t type) {
    for (const auto& child : folder->Children()) {
      if (child->m_nNodeType == type) return child.get();
    }
    return nullptr;
  }
  // Whether `node` is still in the tree below `from` (addresses only).
  static bool IsInTree(const CNode* from, const CNode* node) {
    if (from == node) return true;
    for (const auto& child : from->Children()) {
      if (IsInTree(child.get(), node)) return true;
    }
    return false;
  }
};

TEST_P(HandlerRefreshTest, AfterOkTheListShowsWhatTheDatabaseHolds) {
  // A question (such as whether to change a view) is answered Yes.
  tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
    boxes_.push_back(request);
    return tolmira::ui::IDYES;
  });
  db().execute(L"INSERT INTO SWREPS (SWREPNAME, SWREPPATH) VALUES ('Depot', '\\\\depot\\second\\')");
  db().execute(L"INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, USERDESC, KAVRINGP) VALUES ('desk', 'Desk', 'Desks', 0)");
  for (const std::int32_t type : {NODETYPE_SUBNETS, NODETYPE_USER_PERMISSIONS, NODETYPE_CLIENT_VIEWS,
                                  NODETYPE_GROUP_TYPES, NODETYPE_DEFAULT_CONFIGURATIONS, NODETYPE_UPDATE_MANAGER,
                                  NODETYPE_CATEGORY, NODETYPE_PREFERENCES, NODETYPE_REPOSITORIES}) {
    ASSERT_NE(Opened(type), nullptr);
  }
  const auto repository = [](const wchar_t* name, const wchar_t* location) {
    return std::vector<std::pair<const char*, std::wstring>>{
        {"name", name}, {"location", location}, {"user", L"DOMAIN\\administrator"}, {"password", L"abc"},
        {"verification", L"abc"}, {"ftpLocation", L"ftp://server/share"}, {"ftpUser", L"ftpuser"},
        {"ftpPassword", L"ftppw"}, {"ftpVerification", L"ftppw"}};
  };
  const auto fill = [](std::vector<std::pair<const char*, std::wstring>> fields) {
    return [fields](QWidget& dialog) {
      for (const auto& [name, text] : fields) SetField(dialog, name, text);
    };
  };
  // The first child of a folder, or its child of a type.
  const auto first = [this](std::int32_t folder) -> CNode* {
    CNode* found = Folder(folder);
    return found != nullptr && !found->Children().empty() ? found->Children().front().get() : nullptr;
  };

  const struct Case {
    const char* handler;
    std::int32_t folder;                   // the folder shown, the handler's current node
    std::function<CNode*()> item;          // the item selected, whose properties open (none: a new one)
    std::function<void(CNode*)> run;       // the handler, given the item
    const char* dialog;                    // the dialog answered with OK
    DialogDriver::Fill answer;
    int column;                            // the column compared ...
    const wchar_t* stored;                 // ... with this read of the database (null: the rows before)
  } cases[] = {
      {"OnNewSubnet", NODETYPE_SUBNETS, nullptr, [this](CNode*) { scope_->OnNewSubnet(); }, "editSubnet",
       fill({{"ipAddress", L"10.9.0.1"}, {"subnetMask", L"255.255.0.0"}, {"description", L"Ninth"}}), 4,
       L"SELECT SUBNETDS FROM SUBNET"},
      {"OnSubnetProperties", NODETYPE_SUBNETS, [&] { return first(NODETYPE_SUBNETS); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editSubnet", fill({{"description", L"Renamed net"}}), 4,
       L"SELECT SUBNETDS FROM SUBNET"},
      {"OnNewRepository", NODETYPE_REPOSITORIES, nullptr, [this](CNode*) { scope_->OnNewRepository(); }, "editSWRep",
       fill(repository(L"Branch", L"\\\\SERVER\\SHARE")),
       0, L"SELECT SWREPNAME FROM SWREPS"},
      {"OnRepositoryProperties", NODETYPE_REPOSITORIES,
       [this] {
         for (const auto& child : Folder(NODETYPE_REPOSITORIES)->Children()) {
           if (std::wstring_view(child->m_szName) == L"Depot") return child.get();
         }
         return static_cast<CNode*>(nullptr);
       },
       [this](CNode* item) { scope_->OnProperties(item); }, "editSWRep",
       fill(repository(L"Depot", L"\\\\depot\\third")), 0,
       L"SELECT SWREPNAME FROM SWREPS"},
      {"OnUserProperties", NODETYPE_USER_PERMISSIONS, [&] { return first(NODETYPE_USER_PERMISSIONS); },
       [this](CNode* item) { scope_->OnProperties(item); }, "userPerms", {}, 0, L"SELECT USERID FROM PERMISS"},
      {"OnViewProperties", NODETYPE_CLIENT_VIEWS, [&] { return first(NODETYPE_CLIENT_VIEWS); },
       [this](CNode* item) { scope_->OnProperties(item); }, "newCMView", {}, 0, L"SELECT VIEWNAME FROM CLNTVIEW"},
      {"OnGroupTypeProperties", NODETYPE_GROUP_TYPES,
       [this] {
         for (const auto& child : Folder(NODETYPE_GROUP_TYPES)->Children()) {
           if (std::wstring_view(child->m_szName) == L"Desk") return child.get();
         }
         return static_cast<CNode*>(nullptr);
       },
       [this](CNode* item) { scope_->OnProperties(item); }, "editGroupType", fill({{"description", L"Work desks"}}),
       0, nullptr},
      {"OnPackageProperties", NODETYPE_CATEGORY, [&] { return first(NODETYPE_CATEGORY); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editSWPkg", fill({{"description", L"Letters"}}), 1,
       L"SELECT SWPKGDSC FROM SWPKGS WHERE SWPKGCAT = 'Office'"},
      {"OnUpdateProperties", NODETYPE_UPDATE_MANAGER, [&] { return first(NODETYPE_UPDATE_MANAGER); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editUpdate", {}, 3, L"SELECT SWPKGNAM FROM PENDING"},
      {"OnPreferenceProperties", NODETYPE_PREFERENCES,
       [this] { return ChildOfType(Folder(NODETYPE_PREFERENCES), kPreferenceImportPolling); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editPrefs", {}, 1, nullptr},
      {"OnDefaultConfigurationPreferences", NODETYPE_PREFERENCES,
       [this] { return ChildOfType(Folder(NODETYPE_PREFERENCES), kPreferenceDefaultConfigurations); },
       [this](CNode* item) { scope_->OnProperties(item); }, "CDlgEditDefaultSWPrefs", {}, 0, nullptr},
      {"OnCategoryProperties", NODETYPE_CATEGORY, nullptr, [this](CNode*) { scope_->OnCategoryProperties(); },
       "newSWCat", fill({{"description", L"Office suites"}}), 1, L"SELECT CATDESC FROM SWPKGCAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    CNode* folder = Folder(c.folder);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(driver_->select(Item(folder)), S_OK);
    CNode* item = c.item ? c.item() : nullptr;
    if (c.item) {
      ASSERT_NE(item, nullptr);
      const auto& rows = driver_->console().result_items();
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [item](const auto& r) { return reinterpret_cast<CNode*>(r.cookie) == item; });
      ASSERT_NE(row, rows.end());
      ASSERT_EQ(driver_->select_results({static_cast<int>(row - rows.begin())}), S_OK);
      ASSERT_EQ(Pane().SelectedNode(), item);
    }
    const std::vector<std::wstring> before = Listed(c.column);
    boxes_.clear();
    DialogDriver driver(c.dialog, c.answer);
    c.run(item);
    ASSERT_TRUE(driver.Shown());
    ASSERT_FALSE(driver.StayedOpen()) << (boxes_.empty() ? "" : std::string(boxes_[0].text.begin(), boxes_[0].text.end()));
    QApplication::processEvents();
    // Every row is read: one that names a freed node fails here.
    const std::vector<std::wstring> listed = Listed(c.column);
    if (c.stored != nullptr) {
      EXPECT_EQ(listed, Stored(c.stored));
    } else {
      EXPECT_EQ(listed, before);
    }
    const CNode* selected = Pane().SelectedNode();
    EXPECT_TRUE(selected == nullptr || IsInTree(databaseNode_, selected)) << "the selected item outlived its node";
  }
}

TOLMIRA_DB_TEST_SUITE(HandlerRefreshTest);

}  // namespace
