// A package that the package wizard registers while the console runs is
// distributed as one read from the database, on both engines: the item
// the wizard adds to a category already listed, the item of a listed
// package it replaces, and such an item dropped on a group carry what the
// distribution wizard reads from them (the script path in the MASTER
// repository first), the same as the category's list read again.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>

#include "console/distribution/tests/distribution_fixture.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "testing/console/package_files.h"

namespace distribution_testing {
namespace {

using package_testing::PackageFixture;

class RegisteredPackage : public DistributionWizardTest {
 protected:
  void SetUp() override {
    DistributionWizardTest::SetUp();
    if (HasFatalFailure()) return;
    software_ = databaseNode_->FindNode(NODETYPE_SOFTWARE_MANAGER, 0);
    ASSERT_NE(software_, nullptr);
    // A question (replace a package?) is answered Yes, any other box OK.
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return (request.type & tolmira::ui::MB_YESNO) == tolmira::ui::MB_YESNO ? tolmira::ui::IDYES : tolmira::ui::IDOK;
    });
  }

  // The package file, from a disc folder of the test, registered by the
  // package wizard from the Software Manager's command, through to Exit.
  void Register(const PackageFixture& package) {
    const std::filesystem::path file = package_testing::WritePackageFile(package, root_.path() / "disc");
    QString status;
    wizard_testing::DriveNextWizard([&](ui::PropertySheet& sheet) {
      sheet.findChild<QLineEdit*>("path")->setText(QString::fromStdString(file.string()));
      wizard_testing::Click(sheet, ui::ID_WIZNEXT);
      wizard_testing::Click(sheet, ui::ID_WIZNEXT);
      ASSERT_EQ(wizard_testing::ActivePageId(sheet), 294);
      wizard_testing::Click(sheet, ui::ID_WIZNEXT);
      status = sheet.findChild<QLabel*>("status")->text();
      wizard_testing::Click(sheet, ui::ID_WIZFINISH);
    });
    driver_->scope_command(kMenuNewPackage, Item(software_));
    ASSERT_EQ(status, QString("Done"));
  }

  // The distribution wizard's category page lists Office's packages, and
  // is cancelled there.
  void ListOfficeInTheWizard() {
    RunWizard([&] {
      Choose(List("pageSWDistWiz1"), L"Office");
      Click(ui::ID_WIZNEXT);
      EXPECT_EQ(CurrentPage(), 340);
    });
  }

  CNode* Office() const { return Child(software_, L"Office"); }
  static CNode* Child(const CNode* parent, const wchar_t* name) {
    for (const auto& child : parent->Children()) {
      if (std::wstring(child->m_szName) == name) return child.get();
    }
    return nullptr;
  }

  // What the console and the distribution wizard read from a package item:
  // its name, description, image, five columns and record.
  static std::vector<std::wstring> ItemSeen(const CNode& item) {
    std::vector<std::wstring> seen{item.m_szName, item.m_szDescription, std::to_wstring(item.m_nImage)};
    for (int column = 0; column < 5; ++column) seen.push_back(item.GetColumnText(column));
    if (item.m_pPackageInfo == nullptr) return seen;
    const SWPKGINFO& package = *item.m_pPackageInfo;
    for (const std::wstring* text : {&package.SWPKGNAM, &package.SWPKGDSC, &package.CLMACADD, &package.CLNAME,
                                     &package.SCRIPTPATH, &package.SWPKGCAT, &package.SCRIPTFILE, &package.OS}) {
      seen.push_back(*text);
    }
    seen.push_back(std::to_wstring(package.KAVRINPK) + L"/" + std::to_wstring(package.ACTIVE));
    return seen;
  }

  // The item of the package under Office, as seen now and as seen after
  // the category's list is read again from the database.
  void ExpectTheItemAsTheListReadAgain(const wchar_t* package) {
    const CNode* item = Child(Office(), package);
    ASSERT_NE(item, nullptr);
    const std::vector<std::wstring> added = ItemSeen(*item);
    scope_->RefreshItemFolder(Office());
    const CNode* reread = Child(Office(), package);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(added, ItemSeen(*reread));
  }

  // A package file of the category Office whose script sends a file of
  // its folder.
  static PackageFixture OfficePackage(const std::wstring& name, const std::wstring& description) {
    PackageFixture package;
    package.stem = package.number = name;
    package.description = description;
    package.category = L"Office";
    package.script = {L"SF \"" + name + L"\\setup.exe\" \"\\Windows\\setup.exe\""};
    return package;
  }

  CNode* software_ = nullptr;
};

// Each package goes into a category that the distribution wizard listed
// before: a new one, which gets an item of its own, and one that replaces
// the listed Writer, whose item takes the new record.
TEST_P(RegisteredPackage, APackageRegisteredAfterItsCategoryWasListedIsDistributed) {
  for (const PackageFixture& package :
       {OfficePackage(L"LAB1", L"Lab tools"), OfficePackage(L"Writer", L"Words, again")}) {
    SCOPED_TRACE(tolmira::text::narrow(package.number));
    boxes_.clear();
    db().execute(L"DELETE FROM PENDING");
    ListOfficeInTheWizard();
    Register(package);
    ASSERT_NE(Child(Office(), package.number.c_str()), nullptr) << "the wizard shows the package in its category";

    RunWizard([&] {
      ChooseUpToTheClientPage(L"Office", package.number.c_str(), L"North");
      ASSERT_EQ(CurrentPage(), 344) << "the group page moves on to the clients";
      Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
      Click(ui::ID_WIZNEXT);
      ASSERT_EQ(CurrentPage(), 346);
      CreateFromTheWhenPage();
    });
    std::wstring texts;
    for (const auto& box : boxes_) texts += box.text + L"\n";
    // Only the replacement's question.
    EXPECT_EQ(boxes_.size(), package.number == L"Writer" ? 1u : 0u) << tolmira::text::narrow(texts);
    EXPECT_EQ(Pending(), NorthRows(L"DEMAND", package.number));
    ExpectTheItemAsTheListReadAgain(package.number.c_str());
  }
}

// The new package's item dropped on the group North opens the wizard on
// its client page, which books it for the group's clients.
TEST_P(RegisteredPackage, APackageRegisteredInTheSessionDroppedOnAGroupIsDistributed) {
  ListOfficeInTheWizard();
  Register(OfficePackage(L"LAB1", L"Lab tools"));
  const CNode* item = Child(Office(), L"LAB1");
  ASSERT_NE(item, nullptr);
  CNode* clients = databaseNode_->FindNode(NODETYPE_CLIENT_MANAGER, 0);
  ASSERT_EQ(driver_->expand(Item(clients)), S_OK);
  CNode* north = Child(clients, L"North");
  ASSERT_NE(north, nullptr);

  ASSERT_EQ(driver_->select(Item(Office())), S_OK);
  const auto& shown = driver_->console().result_items();
  const auto row = std::find_if(shown.begin(), shown.end(), [item](const auto& result) {
    return result.cookie == reinterpret_cast<MMC_COOKIE>(item);
  });
  ASSERT_NE(row, shown.end());
  ASSERT_EQ(driver_->select_results({static_cast<int>(row - shown.begin())}), S_OK);
  tolmira::mmc::ComRef<IDataObject> dropped = driver_->selection_data_object();
  int firstPage = 0;
  wizard_testing::DriveNextWizard([&](ui::PropertySheet& sheet) {
    sheet_ = dynamic_cast<CSheetSWDistWiz*>(&sheet);
    firstPage = CurrentPage();
    if (firstPage != 344) return;
    Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
    Click(ui::ID_WIZNEXT);
    CreateFromTheWhenPage();
  });
  EXPECT_EQ(driver_->paste(Item(north), dropped.get()), S_OK);

  EXPECT_EQ(firstPage, 344) << "the wizard opens on the client page";
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_.front().text);
  EXPECT_EQ(Pending(), NorthRows(L"DEMAND", L"LAB1"));
}

TOLMIRA_DB_TEST_SUITE(RegisteredPackage);

}  // namespace
}  // namespace distribution_testing
