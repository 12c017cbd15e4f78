// The software package wizard from its command to the MASTER repository and
// the database, on both engines: a registration, a replacement with its
// backup, failed replacements that restore the backup, and the rights.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <chrono>
#include <thread>

#include "console/packages/tests/package_fixture.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/registry/registry.h"

namespace {

using package_testing::PackageFixture;
using package_testing::PackageTest;
namespace stdfs = std::filesystem;

// Adds the Backup listing, a large package and the old-package helpers that the replacement tests
// share.
class PackageWizardTest : public PackageTest {
 protected:
  // The entries of the repository's Backup folder.
  std::vector<std::string> BackupEntries() const {
    std::vector<std::string> names;
    const stdfs::path backup = repository_ / "Backup";
    // With no Backup folder, the list is empty, which is what the failed-replacement tests expect
    // after the backup is moved back.
    if (!stdfs::exists(backup)) return names;
    for (const auto& entry : stdfs::directory_iterator(backup)) names.push_back(entry.path().filename().string());
    // Sorting puts a stamped folder before its ".tsp" file, and the replacement test relies on
    // that order by index.
    std::sort(names.begin(), names.end());
    return names;
  }

  // A package whose file, which the progress bar follows, holds a few
  // megabytes of comments.
  static PackageFixture LargePackageFile() {
    PackageFixture package;
    // 64 comment lines of 64000 characters make about 4 MB of script, enough for the copy to
    // report many progress steps and for a Cancel to land mid-copy.
    for (int line = 0; line < 64; ++line) package.script.push_back(L";" + std::wstring(64000, L'x'));
    return package;
  }

  // Backups are stamped by the second: the next replacement waits for a new one.
  static void NextSecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

  // The package OFFICE as first registered (description "Old", files of
  // 'a'), and the replacement's fixture (description "New", files of 'b').
  void RegisterOld() {
    PackageFixture old;
    old.description = L"Old";
    // ASSERT stops the test if this first registration did not reach Done, since every replacement
    // test builds on it.
    ASSERT_EQ(Register(WritePackage(old, disc_ / "old")).status, L"Done");
    boxes_.clear();
    NextSecond();
  }
  static PackageFixture Replacement() {
    PackageFixture replacement;
    replacement.description = L"New";
    // With fill 'b', the new setup.exe (4096 bytes of 'b') can be told apart from the old one,
    // which is all 'a'.
    replacement.fill = 'b';
    return replacement;
  }
  // The old package is in the repository, with its row.
  void ExpectOldPackage() {
    // Checked after each failed replacement: the old files, the old ".tsp" text, and the row's
    // description in column index 1.
    EXPECT_EQ(Content(repository_ / "OFFICE" / "setup.exe"), std::string(4096, 'a'));
    EXPECT_TRUE(stdfs::is_regular_file(repository_ / "OFFICE.tsp"));
    EXPECT_NE(Content(repository_ / "OFFICE.tsp").find("Description=Old"), std::string::npos);
    EXPECT_EQ(PackageRow(L"OFFICE").at(1), L"Old");
  }
};

// The repository folder on a small file system of its own, for the calling
// thread only (a private mount namespace, as root).
class SmallDiskForThisThread {
 public:
  SmallDiskForThisThread(const stdfs::path& folder, const char* options)
      : original_(open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC)) {
    // Each step needs the one before. First a new mount namespace for this thread, then the whole
    // tree made private so the mount stays inside it, then a tmpfs of the given size over the
    // folder. Any failure leaves mounted false.
    mounted_ = original_ >= 0 && unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallDiskForThisThread() {
    // If no namespace was saved, there is nothing to restore. Otherwise setns returns the thread
    // to its original view without the tmpfs, and the descriptor is closed.
    if (original_ < 0) return;
    setns(original_, CLONE_NEWNS);
    close(original_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  SmallDiskForThisThread(const SmallDiskForThisThread&) = delete;
  SmallDiskForThisThread& operator=(const SmallDiskForThisThread&) = delete;
  bool mounted() const { return mounted_; }

 private:
  int original_;
  bool mounted_ = false;
};

// The copy failure's message without a detail; it follows the database refusal and the full disk.
const std::wstring kCopyFailed = L"The Software Wizard encountered an error while trying to copy the software package.";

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
  // Two SelectScopeItem calls: first the manager, then the new category node under it.
  EXPECT_EQ(driver_->console().count("IConsole::SelectScopeItem"), 2) << "the manager, then the category";
  EXPECT_FALSE(stdfs::exists(repository_ / "Backup")) << "nothing was replaced";
}

TEST_P(PackageWizardTest, AMasterShareThatCarriesAnAccountAdmitsTheRepositoryLogin) {
  // The share now demands the record's user and password, and the registration still reaches Done
  // with no box.
  GuardShareWithMasterAccount(repository_);
  EXPECT_EQ(Register(WritePackage(PackageFixture())).status, L"Done");
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
  EXPECT_TRUE(stdfs::is_regular_file(repository_ / "OFFICE.tsp"));
}

TEST_P(PackageWizardTest, TheProgressBarFollowsTheCopyOfTheFile) {
  const Run run = Register(WritePackage(LargePackageFile()));
  ASSERT_EQ(run.status, L"Done");
  // 64 KiB chunks of 4 MB: a value for each step on the way to 100.
  ASSERT_GT(run.progress.size(), 20u);
  // The values only rise, end at 100, and more than 10 fall strictly between 0 and 100, so the bar
  // moved during the copy instead of jumping at the end.
  EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
  EXPECT_EQ(run.progress.back(), 100);
  EXPECT_GT(std::count_if(run.progress.begin(), run.progress.end(), [](int v) { return v > 0 && v < 100; }), 10);
}

TEST_P(PackageWizardTest, CancelDuringTheCopyStopsItAndRemovesWhatWasCopied) {
  const stdfs::path file = WritePackage(LargePackageFile());
  std::wstring status;
  RunWizard([file, &status](tolmira::ui::PropertySheet& sheet) {
    TypePath(sheet, file);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    auto* bar = sheet.findChild<QProgressBar*>("progress");
    QObject::connect(bar, &QProgressBar::valueChanged, &sheet, [&sheet](int value) {
      // Cancel is clicked at the first value strictly between 0 and 100, which is mid-copy.
      if (value > 0 && value < 100) Click(sheet, tolmira::ui::IDCANCEL_BUTTON);
    });
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    status = sheet.findChild<QLabel*>("status")->text().toStdWString();
  });
  // There is no Finish click because Cancel ended the wizard. The status line says Error, one box
  // gives the cancellation detail, and neither files nor a row remain.
  EXPECT_EQ(status, L"Error");
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"The Software Wizard encountered an error while trying to copy the "
                                                  L"software package: the operation was canceled."});
  EXPECT_TRUE(stdfs::is_empty(repository_));
  EXPECT_TRUE(PackageRow(L"OFFICE").empty());
}

TEST_P(PackageWizardTest, ReplacingAPackageKeepsTheOldOneUnderBackup) {
  RegisterOld();
  const Run run = Register(WritePackage(Replacement()));
  EXPECT_EQ(run.status, L"Done");
  // answer_ keeps its default of Yes, so the question is answered and OFFICE is replaced.
  EXPECT_EQ(BoxTexts(),
            std::vector<std::wstring>{L"The software package OFFICE already exists.  Would you like to replace it?"});
  EXPECT_EQ(Content(repository_ / "OFFICE" / "setup.exe"), std::string(4096, 'b'));
  EXPECT_EQ(PackageRow(L"OFFICE").at(1), L"New");
  // A count of 1 means the existing row was updated and no second row was added.
  EXPECT_EQ(Row(L"SELECT COUNT(*) FROM SWPKGS", 1), std::vector<std::wstring>{L"1"});

  // One stamped pair, "MM-DD-YYYY-HH-MM-SS-OFFICE" and its ".tsp", holding the old package.
  const std::vector<std::string> backup = BackupEntries();
  ASSERT_EQ(backup.size(), 2u);
  // Only the stamp's length of 26 characters is compared, because its time part varies from run to
  // run.
  EXPECT_EQ(backup[0].size(), std::string("12-31-2026-23-59-59-OFFICE").size());
  EXPECT_EQ(backup[1], backup[0] + ".tsp");
  EXPECT_EQ(Content(repository_ / "Backup" / backup[0] / "setup.exe"), std::string(4096, 'a'));
  EXPECT_NE(Content(repository_ / "Backup" / backup[1]).find("Description=Old"), std::string::npos);
}

TEST_P(PackageWizardTest, AFailedReplacementRestoresTheOldPackageAndLeavesTheRow) {
  RegisterOld();
  const std::vector<std::wstring> actionsBefore = LoggedActions();

  // A package file without its folder: the backup is made and put back.
  PackageFixture withoutFolder = Replacement();
  // With withFolder false, only the ".tsp" is written. The copy fails after the backup was taken,
  // and the backup is moved back, so Backup ends up empty.
  withoutFolder.withFolder = false;
  EXPECT_EQ(Register(WritePackage(withoutFolder)).status, L"Error");
  EXPECT_EQ(BoxTexts().back(),
            L"The Software Wizard encountered an error while trying to copy the software package: the folder for the "
            L"software package does not exist.");
  ExpectOldPackage();
  EXPECT_TRUE(BackupEntries().empty());

  // The database refuses the row: the copy is removed and the backup put back.
  NextSecond();
  boxes_.clear();
  // The trigger fires on UPDATE because replacing OFFICE updates its existing row. SQLite raises
  // from the trigger body, while PostgreSQL needs a separate trigger function.
  if (engine() == tolmira::odbc::Engine::sqlite) {
    db().execute(L"CREATE TRIGGER refuse BEFORE UPDATE ON SWPKGS BEGIN SELECT RAISE(ABORT, 'package refused'); END");
  } else {
    db().execute(L"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'package refused'; END $$ "
                 L"LANGUAGE plpgsql");
    db().execute(L"CREATE TRIGGER refuse BEFORE UPDATE ON SWPKGS FOR EACH ROW EXECUTE FUNCTION refuse()");
  }
  EXPECT_EQ(Register(WritePackage(Replacement())).status, L"Error");
  ASSERT_EQ(boxes_.size(), 3u) << "the question, the refusal and the copy's failure";
  EXPECT_NE(boxes_[1].text.find(L"package refused"), std::wstring::npos) << boxes_[1].text;
  EXPECT_EQ(boxes_[2].text, kCopyFailed);
  ExpectOldPackage();
  EXPECT_TRUE(BackupEntries().empty());
  // Neither failed attempt logged an action.
  EXPECT_EQ(LoggedActions(), actionsBefore);
}

TEST_P(PackageWizardTest, AFullDiskDuringTheCopyKeepsTheOldPackage) {
  // A 1 MB tmpfs over the repository: the old package fits, the 3 MB replacement does not. Without
  // the privilege to mount, the test skips.
  const SmallDiskForThisThread disk(repository_, "size=1m");
  if (!disk.mounted()) GTEST_SKIP() << "no mount namespace for this thread (needs CAP_SYS_ADMIN)";
  RegisterOld();
  const std::vector<std::wstring> actionsBefore = LoggedActions();
  PackageFixture large = Replacement();
  large.files = {{"setup.exe", 3 * 1024 * 1024}};
  EXPECT_EQ(Register(WritePackage(large)).status, L"Error");
  // Two boxes: the replace question, then the copy failure without a detail.
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, kCopyFailed);
  ExpectOldPackage();
  EXPECT_EQ(LoggedActions(), actionsBefore);
}

TEST_P(PackageWizardTest, APackageOnlyInTheDatabaseIsUpdatedWithoutABackup) {
  // The rows are inserted directly with no files on disk: the category 'Office Tools' and an
  // inactive OFFICE with OS NW.
  db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES ('Office Tools', 'Tools', 0, 1)");
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGDSC, SWPKGCAT, SCRIPTFILE, OS, KAVRINPK, ACTIVE) "
               L"VALUES ('OFFICE', 'Gone from disk', 'Office Tools', 'OFFICE.tsp', 'NW', 0, 0)");
  PackageFixture package;
  package.category = L"office tools";
  EXPECT_EQ(Register(WritePackage(package)).status, L"Done");
  EXPECT_EQ(BoxTexts(),
            std::vector<std::wstring>{L"The software package OFFICE already exists.  Would you like to replace it?"});
  EXPECT_EQ(PackageRow(L"OFFICE"),
            (std::vector<std::wstring>{L"OFFICE", L"Office suite", L"Office Tools", L"OFFICE.tsp", L"NT", L"1"}))
      << "the category keeps the console's spelling";
  EXPECT_EQ(Row(L"SELECT COUNT(*), MIN(CATDESC) FROM SWPKGCAT WHERE SWPKGCAT = 'Office Tools'", 2),
            (std::vector<std::wstring>{L"1", L"Tools"}))
      << "no second category, and the first keeps its description";
  // Nothing on disk was replaced, so no Backup folder is made.
  EXPECT_FALSE(stdfs::exists(repository_ / "Backup"));
}

TEST_P(PackageWizardTest, APackageOnlyOnDiskIsReplacedAfterItsOwnQuestion) {
  PackageFixture stray;
  stray.description = L"Old";
  // A stray package written straight into the repository, with no row behind it.
  WritePackage(stray, repository_);
  // Answering No to the file-exists question keeps the name page and writes no row.
  answer_ = tolmira::ui::IDNO;
  const stdfs::path file = WritePackage(Replacement());
  RunWizard([file](tolmira::ui::PropertySheet& sheet) {
    TypePath(sheet, file);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    EXPECT_EQ(PageId(sheet), 290) << "No keeps the name page";
    sheet.reject();
  });
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"The Software Package \"\\\\depot\\master\\OFFICE.tsp\" already "
                                                   L"exists.  Do you want to replace it?"});
  EXPECT_TRUE(PackageRow(L"OFFICE").empty());
  answer_ = tolmira::ui::IDYES;
  boxes_.clear();
  // Now Yes: the stray pair goes to Backup as two entries, and the new files take its place.
  EXPECT_EQ(Register(file).status, L"Done");
  EXPECT_EQ(BackupEntries().size(), 2u);
  EXPECT_EQ(Content(repository_ / "OFFICE" / "setup.exe"), std::string(4096, 'b'));
}

TEST_P(PackageWizardTest, TheRegisterRightGuardsTheWizardAndOnlyAnAdministratorMayInactivate) {
  // With ADMIN and REGISTER both 0, the command shows the permission dialog instead of the wizard.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, REGISTER = 0");
  std::vector<scope_testing::DialogShown> shown;
  scope_testing::AnswerNextDialog("ok", shown);
  scope_->OnNewPackage();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
  EXPECT_EQ(shown[0].text,
            L"You do not have permission to create or edit software packages.  Please contact your administrator to "
            L"obtain permission.");

  // REGISTER without ADMIN: the "active" box on the name page is checked but disabled, so the row
  // is still created active.
  db().execute(L"UPDATE PERMISS SET REGISTER = 1, SWMGR = 1, CRTSWCAT = 1");
  const stdfs::path file = WritePackage(PackageFixture());
  bool activeEnabled = true;
  RunWizard([file, &activeEnabled](tolmira::ui::PropertySheet& sheet) {
    TypePath(sheet, file);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    auto* active = sheet.findChild<QCheckBox*>("active");
    activeEnabled = active->isEnabled();
    EXPECT_TRUE(active->isChecked());
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZFINISH);
  });
  EXPECT_FALSE(activeEnabled);
  EXPECT_EQ(PackageRow(L"OFFICE").at(5), L"1");
}

TEST_P(PackageWizardTest, TheWizardNeedsAnOpenDatabaseAndItsRepositoryShare) {
  driver_->scope_data_object(driver_->root());  // no database behind the current node
  scope_->OnNewPackage();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"A NULL pointer was passed but intercepted.  Please shutdown the program to avoid loss of data.");

  boxes_.clear();
  driver_->scope_data_object(Item(databaseNode_));
  std::wstring share = L"\\\\nohost\\master";
  // An unreachable host: the share cannot be connected, its warning names the share and the user,
  // and the wizard never opens.
  ASSERT_TRUE(databaseNode_->SetRepositoryPath(share));
  scope_->OnNewPackage();
  ASSERT_EQ(boxes_.size(), 1u) << "the wizard did not open";
  // starts_with is used because the message goes on past the share and the user.
  EXPECT_TRUE(boxes_[0].text.starts_with(L"This wizard cannot be run because Tolmira could not connect to the "
                                         L"Software Repository \\\\nohost\\master as user \"share\"."))
      << boxes_[0].text;
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
}

TEST_P(PackageWizardTest, BrowseStartsInTheLastFolderAndRemembersTheChosenOne) {
  const stdfs::path file = WritePackage(PackageFixture(), disc_ / "cd");
  tolmira::registry::Key product;
  ASSERT_EQ(product.create(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey), ERROR_SUCCESS);
  // The folder is stored under the product key before the run, so Browse opens the file dialog
  // there.
  ASSERT_EQ(product.set_string(quillane::kLastSWPkgDir, file.parent_path().wstring()), ERROR_SUCCESS);
  QString shownFolder;
  QString typed;
  RunWizard([&](tolmira::ui::PropertySheet& sheet) {
    // Queued before the click, so it runs inside the file dialog's modal loop, reads the folder
    // shown, picks the file and accepts.
    QTimer::singleShot(0, [&] {
      auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(browser, nullptr);
      shownFolder = browser->directory().absolutePath();
      browser->selectFile(QString::fromStdString(file.string()));
      static_cast<QDialog*>(browser)->accept();
    });
    // Clicking control 4 opens the file dialog that the queued call above handles.
    Click(sheet, 4);
    typed = sheet.findChild<QLineEdit*>("path")->text();
    EXPECT_TRUE(tolmira::ui::FindControl(&sheet, tolmira::ui::ID_WIZNEXT)->isEnabled());
    // The field has its label.
    const auto* label = sheet.findChild<QLabel*>("pathLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), sheet.findChild<QLineEdit*>("path"));
    EXPECT_EQ(label->text(), QStringLiteral("Package &file:"));
    sheet.reject();
  });
  EXPECT_EQ(shownFolder, QString::fromStdString(file.parent_path().string()));
  EXPECT_EQ(typed, QString::fromStdString(file.string()));
  std::wstring remembered;
  // The chosen folder is read back from the same registry value afterwards, which shows it was
  // remembered.
  ASSERT_EQ(product.query_string(quillane::kLastSWPkgDir, remembered), ERROR_SUCCESS);
  EXPECT_EQ(remembered, file.parent_path().wstring());
}

TOLMIRA_DB_TEST_SUITE(PackageWizardTest);

}  // namespace
