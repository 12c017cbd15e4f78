// Archiving the audit log from the console on both engines: the span the
// dialog offers, the archive file and the rows left in LOG, the questions
// and refusals, and an archive that cannot be written or is cut short, which
// leaves every row in the database.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <csignal>
#include <filesystem>

#include "console/controls/ConsolePictures.h"
#include "console/dialogs/tools/DlgArchiveLog.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/ui/whole_caption.h"
#include "testing/console/database_node_fixture.h"
#include "testing/db/refused_writes.h"

namespace {

using scope_testing::DriveNextDialog;
using scope_testing::Press;
using scope_testing::SetField;
using tolmira::time::DateTime;

// The archive expected for March: a header line, then each row preceded by a line end, so the file
// ends without one. NULL MAC, package and error columns come out as empty fields, and times use a
// two-digit year with AM/PM.
constexpr std::string_view kMarchArchive =
    "CREATE TIME,MAC ADDRESS,SOFTWARE PACKAGE,ACTION,USER ID,ERROR CODE,ERROR DESCRIPTION\r\n"
    "\r\n03/05/24 09:00:00 AM,,,Find New Clients,bert,0,"
    "\r\n03/05/24 02:07:09 PM,00A0B0C0D0E0,Tools,Installed,anna,5,disk full";

// SetUp adds two log rows in March and one on the first of April, sets LOGARCH in LOGOPTIONS, and
// selects the log reports folder so the scope's archive command acts on it.
class ArchiveLogTest : public scope_testing::DatabaseNodeFixture {
 protected:
  void SetUp() override {
    DatabaseNodeFixture::SetUp();
    // A failed base SetUp leaves no database to fill.
    if (HasFatalFailure()) return;
    AddLogRow(DateTime(2024, 3, 5, 9, 0, 0), L"", L"", L"Find New Clients", L"bert", 0, L"");
    AddLogRow(DateTime(2024, 3, 5, 14, 7, 9), L"00A0B0C0D0E0", L"Tools", L"Installed", L"anna", 5, L"disk full");
    AddLogRow(DateTime(2024, 4, 1, 12, 0, 0), L"00A0B0C0D0E0", L"Tools", L"Removed", L"bert", 0, L"");
    db().execute(L"UPDATE LOGOPTIONS SET LOGARCH = 1");
    CNode* logReports = Folder(NODETYPE_LOG_REPORTS);
    ASSERT_NE(logReports, nullptr);
    ASSERT_EQ(driver_->select(Item(logReports)), S_OK);
  }

  void AddLogRow(const DateTime& when, const std::wstring& mac, const std::wstring& package, const std::wstring& action,
                 const std::wstring& user, int code, const std::wstring& error) {
    // Empty strings are stored as SQL NULL, which the archive writes as empty fields.
    const auto textOrNull = [](const std::wstring& value) {
      return value.empty() ? tolmira::odbc::Value() : tolmira::odbc::Value(value);
    };
    db().execute(
        L"INSERT INTO LOG (CREATETIME, CLMACADD, SWPKGNAM, ACTION, USERID, ERRCODE, ERRDESC) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {tolmira::odbc::Value(when.to_sql()), textOrNull(mac), textOrNull(package), action, user, code,
         textOrNull(error)});
  }

  std::filesystem::path ArchivePath() const { return database().folder() / "archive.txt"; }

  // The archive of March into `file`, with `before` run on the open dialog
  // before OK and `after` once OK has been pressed.
  void ArchiveMarch(const std::wstring& file, const std::function<void(QWidget&)>& before = {},
                    const std::function<void()>& after = {}) {
    // The handler is registered before OnArchiveLog opens the dialog. The end is set to March 31
    // at 23:59:59, so the April row falls outside the span; the start stays at what the dialog
    // offers.
    DriveNextDialog([&](QWidget& dialog) {
      SetField(dialog, "fileName", file);
      dialog.findChild<QDateEdit*>("endDate")->setDate(QDate(2024, 3, 31));
      dialog.findChild<QTimeEdit*>("endTime")->setTime(QTime(23, 59, 59));
      if (before) before(dialog);
      Press(dialog, "ok");
      // `after` runs once Press returns, while a refused dialog is still open.
      if (after) after();
    });
    scope_->OnArchiveLog();
  }

  std::vector<std::wstring> Actions() { return Rows(L"SELECT ACTION FROM LOG ORDER BY TRANSID"); }
  // A missing file reads as an empty string.
  std::string FileBytes() const { return std::filesystem::exists(ArchivePath()) ? ReadBytes(ArchivePath()) : ""; }
};

TEST_P(ArchiveLogTest, TheSpanIsWrittenToTheFileAndLeavesTheDatabase) {
  std::vector<QDateTime> offered;
  bool commas = false;
  DriveNextDialog([&](QWidget& dialog) {
    // Only reads the offered span and separator: the start and end come from the earliest and
    // latest CREATETIME in LOG.
    offered = {QDateTime(dialog.findChild<QDateEdit*>("startDate")->date(),
                         dialog.findChild<QTimeEdit*>("startTime")->time()),
               QDateTime(dialog.findChild<QDateEdit*>("endDate")->date(),
                         dialog.findChild<QTimeEdit*>("endTime")->time())};
    commas = dialog.findChild<QRadioButton*>("commas")->isChecked();
  });
  scope_->OnArchiveLog();
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)));
  EXPECT_EQ(offered[1], QDateTime(QDate(2024, 4, 1), QTime(12, 0, 0)));
  EXPECT_TRUE(commas);

  ArchiveMarch(ArchivePath().wstring());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(FileBytes(), kMarchArchive);
  // Both March rows leave LOG and an audit row follows the April one, quoting the span with
  // four-digit years and the full path of the file.
  EXPECT_EQ(Actions(), (std::vector<std::wstring>{
                           L"Removed", L"Archived log entries from \"03/05/2024 09:00:00 AM\" to \"03/31/2024 11:59:59 "
                                       L"PM\" to file \"" + ArchivePath().wstring() + L"\""}));
}

TEST_P(ArchiveLogTest, TabsSeparateTheFieldsAndAnExistingFileIsReplacedOnlyOnYes) {
  WriteBytes(ArchivePath(), "an earlier archive");
  std::vector<tolmira::ui::MessageBoxRequest> questions;
  // The first answer is No: the existing file is kept and nothing is deleted, so LOG keeps its
  // three rows and gains no audit row.
  int answer = tolmira::ui::IDNO;
  tolmira::ui::SetMessageBoxAnswerer([&](const tolmira::ui::MessageBoxRequest& request) {
    questions.push_back(request);
    return answer;
  });
  const auto tabs = [](QWidget& dialog) { dialog.findChild<QRadioButton*>("tabs")->click(); };
  ArchiveMarch(ArchivePath().wstring(), tabs);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, L"The file \"" + ArchivePath().wstring() + L"\" already exists.  Do you want to replace it?");
  EXPECT_EQ(questions[0].type, tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION);
  EXPECT_EQ(FileBytes(), "an earlier archive");
  EXPECT_EQ(Actions().size(), 3u);

  answer = tolmira::ui::IDYES;
  ArchiveMarch(ArchivePath().wstring(), tabs);
  std::string expected(kMarchArchive);
  // With tabs the content is the comma archive with each comma swapped for a tab; no text in these
  // rows holds a comma.
  std::replace(expected.begin(), expected.end(), ',', '\t');
  EXPECT_EQ(FileBytes(), expected);
  // The two March rows are gone, and the audit row joins the April one.
  EXPECT_EQ(Actions().size(), 2u);
}

TEST_P(ArchiveLogTest, RefusalsKeepTheDialogOpenAndEveryRow) {
  const std::filesystem::path aFile = database().folder() / "plain-file";
  WriteBytes(aFile, "x");
  // Each case is one refusal with the warning it must show. ArchiveMarch sets the end to March 31
  // before `change` runs, so a start on April 2 lies after it.
  const struct Case {
    const char* name;
    std::wstring file;
    std::function<void(QWidget&)> change;
    std::wstring message;
  } cases[] = {
      {"no file name", L"", {}, L"Please enter a file name."},
      {"a folder that does not exist", (database().folder() / "missing" / "archive.txt").wstring(), {},
       L"Failed to open \"" + (database().folder() / "missing" / "archive.txt").wstring() + L"\" to write"},
      {"a folder that is a file", (aFile / "archive.txt").wstring(), {},
       L"Failed to open \"" + (aFile / "archive.txt").wstring() + L"\" to write"},
      {"a start after the end", ArchivePath().wstring(),
       [](QWidget& dialog) { dialog.findChild<QDateEdit*>("startDate")->setDate(QDate(2024, 4, 2)); },
       L"Start date should not later than end date"},
  };
  // Each case starts with no boxes; after OK the dialog must still be the active modal widget, and
  // LOG must keep all three rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    bool stayedOpen = false;
    ArchiveMarch(c.file, c.change, [&] { stayedOpen = QApplication::activeModalWidget() != nullptr; });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.message);
    EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
    EXPECT_EQ(Actions().size(), 3u);
  }
}

// The file fills up half way, or the rows cannot be deleted once written:
// either way LOG keeps every row and no audit row claims an archive.
TEST_P(ArchiveLogTest, AnArchiveCutShortKeepsEveryRowInTheDatabase) {
  // The header with its line end takes 86 bytes and the blank line before the first row ends at
  // byte 88, so a limit of 120 cuts the file 32 bytes into the "Find New Clients" row.
  constexpr rlim_t kFileLimit = 120;  // inside the second row of the archive
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // The limit is lowered from inside the open dialog just before OK, and `after` restores it once
  // OK returns, so only the archive write is held to it.
  const auto limitFiles = [&](QWidget&) {
    rlimit limit = before;
    limit.rlim_cur = kFileLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  boxes_.clear();
  ArchiveMarch(ArchivePath().wstring(), limitFiles, [&] { setrlimit(RLIMIT_FSIZE, &before); });
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_[0].text, L"Failed to write \"" + ArchivePath().wstring() + L"\": File too large");
  // The file keeps exactly the bytes written up to the limit.
  EXPECT_EQ(FileBytes(), std::string(kMarchArchive.substr(0, kFileLimit)));
  EXPECT_EQ(Actions(), (std::vector<std::wstring>{L"Find New Clients", L"Installed", L"Removed"}));

  // Second case: the database refuses DELETE on LOG with the message "log is kept". The file is
  // removed first so that no replace question is asked.
  tolmira::testing::refuse_writes(db(), engine(), L"KEEP_LOG", L"DELETE", L"LOG", L"log is kept");
  std::filesystem::remove(ArchivePath());
  boxes_.clear();
  ArchiveMarch(ArchivePath().wstring());
  ASSERT_EQ(boxes_.size(), 1u);
  // The database's message reaches the box; the archive was written in full, yet every row stays.
  EXPECT_NE(boxes_[0].text.find(L"log is kept"), std::wstring::npos);
  EXPECT_EQ(FileBytes(), kMarchArchive);
  EXPECT_EQ(Actions(), (std::vector<std::wstring>{L"Find New Clients", L"Installed", L"Removed"}));
}

TEST_P(ArchiveLogTest, AUserWithoutTheRightIsRefusedBeforeTheDialog) {
  // A user who sees the log reports, without the right to archive them.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, REPORT = 1, ARCHIVELOG = 0");
  std::vector<scope_testing::DialogShown> shown;
  // The refusal shows its picture, and is wide enough for its whole caption.
  QImage picture;
  int width = 0;
  // AnswerNextDialog records the refusal, runs the lambda on it and presses its "ok".
  scope_testing::AnswerNextDialog("ok", shown, [&](QWidget& refusal) {
    picture = refusal.findChild<QLabel*>("icon")->pixmap().toImage();
    width = refusal.width();
  });
  scope_->OnArchiveLog();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
  EXPECT_GE(width, tolmira::ui::WholeCaptionWidth(QStringLiteral("No Tolmira Permissions")));
  ASSERT_EQ(picture.size(), QSize(32, 32));
  // The icon must match the console picture drawn for that index, converted to the captured
  // image's format so that only pixels are compared.
  EXPECT_EQ(picture, quillane::DrawnConsolePicture(252).toImage().convertToFormat(picture.format()));
  // A pixel near the middle must be at least partly opaque, so two blank images cannot pass the
  // comparison above.
  EXPECT_GT(picture.pixelColor(16, 24).alpha(), 0) << "the picture is drawn, not empty";
  EXPECT_EQ(shown[0].text,
            L"You do not have permission to archive log items.  Please contact your administrator to obtain permission.");
  // Refused before the dialog, nothing is archived.
  EXPECT_EQ(Actions().size(), 3u);

  // The right alone is enough.
  db().execute(L"UPDATE PERMISS SET ARCHIVELOG = 1");
  ArchiveMarch(ArchivePath().wstring());
  EXPECT_EQ(FileBytes(), kMarchArchive);
}

TEST_P(ArchiveLogTest, BrowsingStartsInTheLastFolderAndCancelEmptiesTheField) {
  const std::filesystem::path folder = database().folder();
  ASSERT_TRUE(scope_testing::CreateProductKey());
  // The last folder is read from kLastDBWizDir under the product key, which has to exist before
  // the value can be set.
  ASSERT_TRUE(quillane::RegSetString(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey,
                                     quillane::kLastDBWizDir, folder.wstring()));
  QString startedIn;
  QString chosen;
  QString afterCancel;
  DriveNextDialog([&](QWidget& dialog) {
    // The inner handler is registered before "browse" is pressed, so it drives the file dialog
    // that press opens.
    DriveNextDialog([&](QWidget& browser) {
      auto& files = static_cast<QFileDialog&>(browser);
      startedIn = files.directory().absolutePath();
      files.selectFile(QStringLiteral("picked"));
      static_cast<QDialog&>(files).accept();
    });
    Press(dialog, "browse");
    chosen = dialog.findChild<QLineEdit*>("fileName")->text();
    // Cancelling the second browse empties the field instead of keeping "picked.txt".
    DriveNextDialog([](QWidget& browser) { static_cast<QFileDialog&>(browser).reject(); });
    Press(dialog, "browse");
    afterCancel = dialog.findChild<QLineEdit*>("fileName")->text();
  });
  scope_->OnArchiveLog();
  EXPECT_EQ(startedIn.toStdWString(), folder.wstring());
  // The browser adds the "txt" extension to a name chosen without one.
  EXPECT_EQ(chosen.toStdWString(), (folder / "picked.txt").wstring());
  EXPECT_TRUE(afterCancel.isEmpty());
}

}  // namespace

// Runs each test of the fixture once per database engine.
TOLMIRA_DB_TEST_SUITE(ArchiveLogTest);
