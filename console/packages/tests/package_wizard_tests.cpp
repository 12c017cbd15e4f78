// The software package wizard from its command to the MASTER repository and
// the database, on both engines: a registration, a replacement with its
// backup, failed replacements that restore the backup, and the rights.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "console/packages/tests/package_fixture.h"

namespace {

using package_testing::PackageFixture;
using package_testing::PackageTest;
namespace stdfs = std::filesystem;

class PackageWizardTest : public PackageTest {
 protected:
  // The entries of the repository's Backup folder.
  std::vector<std::string> BackupEntries() const {
    std::vector<std::string> names;
    const stdfs::path backup = repository_ / "Backup";
    if (!stdfs::exists(backup)) return names;
    for (const auto& entry : stdfs::directory_iterator(backup)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_P(PackageWizardTest, RegistersAPackageIntoTheMasterRepositoryAndTheDatabase) {
  PackageFixture package;
  package.files = {{"setup.exe", 3 * 1024 * 1024}, {"readme.txt", 10}};
  const Run run = Register(WritePackage(package));

  EXPECT_EQ(run.status, L"Done");
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
  EXPECT_TRUE(stdfs::is_regular_file(repository_ / "OFFICE.tsp"));
  EXPECT_EQ(stdfs::file_size(repository_ / "OFFICE" / "setup.exe"), 3u * 1024 * 1024);
  EXPECT_EQ(Content(repository_ / "OFFICE" / "readme.txt"), std::string(10, 'a'));
  EXPECT_EQ(PackageRow(L"OFFICE"),
            (std::vector<std::wstring>{L"OFFICE", L"Office suite", L"Office Tools", L"OFFICE.tsp", L"NT", L"1"}));
  EXPECT_EQ(Row(L"SELECT SWPKGCAT, ACTIVE FROM SWPKGCAT WHERE SWPKGCAT = 'Office Tools'", 2),
            (std::vector<std::wstring>{L"Office Tools", L"1"}));
  const std::vector<std::wstring> actions = LoggedActions();
  EXPECT_NE(std::find(actions.begin(), actions.end(), L"Created software package"), actions.end());
  EXPECT_NE(std::find(actions.begin(), actions.end(), L"Activated software package \"OFFICE\""), actions.end());

  // The category node was made under the Software Manager and selected.
  CNode* manager = databaseNode_->FindNode(NODETYPE_SOFTWARE_MANAGER, 0);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->m_bExpanded);
  EXPECT_EQ(std::count_if(manager->Children().begin(), manager->Children().end(),
                          [](const auto& child) { return std::wstring(child->m_szName) == L"Office Tools"; }),
            1);
  EXPECT_EQ(driver_->console().count("IConsole::SelectScopeItem"), 2) << "the manager, then the category";
  EXPECT_FALSE(stdfs::exists(repository_ / "Backup")) << "nothing was replaced";
}

TEST_P(PackageWizardTest, TheProgressBarFollowsTheCopyOfTheFile) {
  // The package file itself is what the bar follows: a few megabytes of it.
  PackageFixture package;
  for (int line = 0; line < 64; ++line) package.script.push_back(L";" + std::wstring(64000, L'x'));
  const Run run = Register(WritePackage(package));
  ASSERT_EQ(run.status, L"Done");
  // 64 KiB chunks of 4 MB: a value for each step on the way to 100.
  ASSERT_GT(run.progress.size(), 20u);
  EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
  EXPECT_EQ(run.progress.back(), 100);
  EXPECT_GT(std::count_if(run.progress.begin(), run.progress.end(), [](int v) { return v > 0 && v < 100; }), 10);
}

TOLMIRA_DB_TEST_SUITE(PackageWizardTest);

}  // namespace
