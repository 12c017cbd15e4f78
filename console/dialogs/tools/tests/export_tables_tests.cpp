// Exporting the default software tables from the console on both engines:
// the package tree, the three files read back by the services' importer to
// the same rows, and the messages that keep the dialog open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <filesystem>

#include "console/controls/TreeCtrlX.h"
#include "console/dialogs/tools/DlgExportTables.h"
#include "platform/ui/whole_caption.h"
#include "services/dbif/Vosk.h"
#include "testing/console/database_node_fixture.h"
#include "testing/db/vosk_db_test.h"

namespace {

using quillane::CTreeCtrlX;
using scope_testing::DriveNextDialog;
using scope_testing::Press;
using scope_testing::SetField;

// Each query orders its rows, so a table read before the export and after the import can be
// compared list to list.
const wchar_t* const kPackagesSql =
    L"SELECT SWPKGNAM,SWPKGCAT,KAVRINPK,SWPKGDSC,SCRIPTFILE,OS,ACTIVE,INSTYPE,CLMACADD FROM SWPKGS ORDER BY SWPKGNAM";
const wchar_t* const kImagesSql =
    L"SELECT DEFIMGNUM,MEDIASIZE,IMAGENAME,GROUP1,GROUP2,GROUP3,OS FROM DEFIMAGE ORDER BY DEFIMGNUM";
const wchar_t* const kDefaultsSql = L"SELECT DEFIMGNUM,SWPKGNAME,SEQUENCE FROM DEFSWPKG ORDER BY DEFIMGNUM,SWPKGNAME";

// SetUp makes four categories, with packages in three of them and none in "Empty", and an empty
// export folder under the test database's folder.
class ExportTablesTest : public scope_testing::DatabaseNodeFixture {
 protected:
  void SetUp() override {
    DatabaseNodeFixture::SetUp();
    if (HasFatalFailure()) return;
    for (const wchar_t* category : {L"Office", L"Tools", L"Hidden", L"Empty"}) {
      db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES (?, 'x', 0, 1)",
                   {std::wstring(category)});
    }
    AddPackage(L"Writer", L"Office", L"Words and more", L"NT", L"");
    // Calc carries non-ASCII letters in its description and a MAC address; both must come through
    // the file and the import unchanged.
    AddPackage(L"Calc", L"Office", L"Gr\u00fc\u00dfe aus K\u00f6ln", L"LX", L"00A0C9123456");
    AddPackage(L"Hammer", L"Tools", L"Nails", L"CE", L"");
    AddPackage(L"Secret", L"Hidden", L"Not listed", L"CE", L"");
    directory_ = database().folder() / "export";
    std::filesystem::create_directories(directory_);
  }

  void AddPackage(const std::wstring& name, const std::wstring& category, const std::wstring& description,
                  const std::wstring& os, const std::wstring& mac) {
    db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, KAVRINPK, SWPKGDSC, SCRIPTFILE, OS, ACTIVE, INSTYPE, "
                 L"CLMACADD) VALUES (?, ?, 1, ?, ?, ?, 1, 'Full', ?)",
                 {name, category, description, name + L".tsp", os,
                  mac.empty() ? tolmira::odbc::Value() : tolmira::odbc::Value(mac)});
  }

  // Two default images with their default packages. Image 2 leaves out GROUP3, so its field is
  // written empty.
  void AddDefaults() {
    db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, OS) VALUES "
                 L"(2, 32, 'Base image', 'Floor2', '*', 'CE')");
    db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) VALUES "
                 L"(3, 64, 'IMG3', '*', '*', '*', 'NT')");
    db().execute(L"INSERT INTO DEFSWPKG (DEFIMGNUM, SWPKGNAME, SEQUENCE) VALUES (2, 'Writer', 1), (2, 'Calc', 2), "
                 L"(3, 'Writer', 1)");
  }

  // The top-level item of that text in the dialog's tree.
  static QTreeWidgetItem* Category(QWidget& dialog, const QString& text) {
    // Returns null when no top-level item has that text.
    auto* tree = dialog.findChild<CTreeCtrlX*>("tree");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      if (tree->topLevelItem(i)->text(0) == text) return tree->topLevelItem(i);
    }
    return nullptr;
  }
  static void Click(QWidget& dialog, const char* box) { dialog.findChild<QCheckBox*>(box)->click(); }

  // Exports with `choose` run on the dialog before OK; `after` once OK was
  // pressed, while the dialog may still be open.
  void Export(const std::function<void(QWidget&)>& choose, const std::function<void(QWidget&)>& after = {}) {
    // choose runs on the open dialog, then OK is pressed, then after runs; after sees the dialog
    // still open only when the export was refused.
    DriveNextDialog([&](QWidget& dialog) {
      choose(dialog);
      Press(dialog, "ok");
      if (after) after(dialog);
    });
    scope_->OnExportTables();
  }

  std::filesystem::path File(const wchar_t* name) const { return directory_ / name; }

  std::filesystem::path directory_;
};

TEST_P(ExportTablesTest, TheExportedFilesImportToTheSameRows) {
  AddDefaults();
  std::vector<QString> categories;
  bool defaultPackagesEnabled = true;
  bool treeEnabled = true;
  Export([&](QWidget& dialog) {
    // The state is read before any box is clicked: the default-packages box and the tree both
    // start disabled.
    auto* tree = dialog.findChild<CTreeCtrlX*>("tree");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) categories.push_back(tree->topLevelItem(i)->text(0));
    defaultPackagesEnabled = dialog.findChild<QCheckBox*>("defaultPackages")->isEnabled();
    treeEnabled = tree->isEnabled();
    Click(dialog, "defaultImages");
    Click(dialog, "defaultPackages");
    Click(dialog, "packages");
    // Checking the "Office" category exports both of its packages, Writer and Calc, because the
    // import below has to bring both back.
    tree->SetCheckState(Category(dialog, "Office"), CTreeCtrlX::kCheck);
    SetField(dialog, "directory", directory_.wstring());
  });
  // Neither the empty category nor "Hidden" is listed.
  EXPECT_EQ(categories, (std::vector<QString>{"Office", "Tools"}));
  EXPECT_FALSE(defaultPackagesEnabled);
  EXPECT_FALSE(treeEnabled);
  EXPECT_TRUE(boxes_.empty());

  // The tables are read first, then the rows the files should restore are deleted; Hammer stays
  // because Tools was not exported.
  const std::vector<std::wstring> packages = Rows(kPackagesSql);
  const std::vector<std::wstring> images = Rows(kImagesSql);
  const std::vector<std::wstring> defaults = Rows(kDefaultsSql);
  db().execute(L"DELETE FROM DEFSWPKG");
  db().execute(L"DELETE FROM DEFIMAGE");
  db().execute(L"DELETE FROM SWPKGS WHERE SWPKGCAT = 'Office'");

  tag_DBINFO record = VoskConnectionRecord(database());
  const long handle = DB_OpenDatabase(&record);
  ASSERT_NE(handle, 0) << QString::fromWCharArray(DB_GetLastError()).toStdString();
  // The importer takes the packages file, then the default images, then the default packages, and
  // returns 1 on success.
  const int imported = DB_ImportFiles(handle, File(quillane::kSWPkgFile).wstring().c_str(),
                                      File(quillane::kDefImageFile).wstring().c_str(),
                                      File(quillane::kDefSWPkgFile).wstring().c_str());
  // The last error is read before the handle is closed, for the assertion message below.
  const std::wstring error = DB_GetLastError();
  DB_CloseDatabase(handle);
  ASSERT_EQ(imported, 1) << QString::fromStdWString(error).toStdString();
  EXPECT_EQ(Rows(kPackagesSql), packages);
  EXPECT_EQ(Rows(kImagesSql), images);
  EXPECT_EQ(Rows(kDefaultsSql), defaults);
}

// The files carry their texts unquoted: a comma in a text makes the importer
// refuse the whole file, and the database stays as it was.
TEST_P(ExportTablesTest, ACommaInATextMakesTheImportRefuseTheFile) {
  AddDefaults();
  db().execute(L"UPDATE SWPKGS SET SWPKGDSC = 'Nails, screws' WHERE SWPKGNAM = 'Hammer'");
  Export([&](QWidget& dialog) {
    Click(dialog, "defaultImages");
    Click(dialog, "defaultPackages");
    Click(dialog, "packages");
    dialog.findChild<CTreeCtrlX*>("tree")->SetCheckState(Category(dialog, "Tools"), CTreeCtrlX::kCheck);
    SetField(dialog, "directory", directory_.wstring());
  });
  EXPECT_TRUE(boxes_.empty());
  // Fields are joined by unquoted commas and each row ends in CRLF; Hammer's NULL MAC leaves an
  // empty last field, and the comma in the description adds one field too many.
  EXPECT_EQ(ReadBytes(File(quillane::kSWPkgFile)), "Hammer,Tools,1,Nails, screws,Hammer.tsp,CE,1,Full,\r\n");
  const std::vector<std::wstring> tables[] = {Rows(kPackagesSql), Rows(kImagesSql), Rows(kDefaultsSql)};
  tag_DBINFO record = VoskConnectionRecord(database());
  const long handle = DB_OpenDatabase(&record);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(DB_ImportFiles(handle, File(quillane::kSWPkgFile).wstring().c_str(),
                           File(quillane::kDefImageFile).wstring().c_str(),
                           File(quillane::kDefSWPkgFile).wstring().c_str()),
            0);
  // The importer's error names the package file it refused.
  EXPECT_NE(std::wstring(DB_GetLastError()).find(L"Swpkg.txt"), std::wstring::npos);
  DB_CloseDatabase(handle);
  // Nothing from any of the three files was applied.
  EXPECT_EQ(Rows(kPackagesSql), tables[0]);
  EXPECT_EQ(Rows(kImagesSql), tables[1]);
  EXPECT_EQ(Rows(kDefaultsSql), tables[2]);
}

TEST_P(ExportTablesTest, EachMissingChoiceHasItsMessage) {
  // Each case leaves out one choice; the directory case clears the field, so it does not depend on
  // what the dialog fills in at first.
  const struct Case {
    const char* name;
    std::function<void(QWidget&)> choose;
    std::wstring message;
  } cases[] = {
      {"no table", [](QWidget&) {}, L"Please select a table to export."},
      {"no package", [](QWidget& dialog) { Click(dialog, "packages"); },
       L"Please select at least one software category or package to export."},
      {"no directory",
       [](QWidget& dialog) {
         Click(dialog, "defaultImages");
         SetField(dialog, "directory", L"");
       },
       L"Please provide a directory for the export file(s)."},
      {"a folder that does not exist",
       [this](QWidget& dialog) {
         Click(dialog, "packages");
         // Only the first package under "Tools", Hammer, is checked, which passes the package
         // check and reaches file creation in the missing folder.
         dialog.findChild<CTreeCtrlX*>("tree")->SetCheckState(Category(dialog, "Tools")->child(0), CTreeCtrlX::kCheck);
         SetField(dialog, "directory", (directory_ / "missing").wstring());
       },
       L"Failed to create \"" + (directory_ / "missing" / "Swpkg.txt").wstring() + L"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    bool stayedOpen = false;
    // OK on a refused export leaves the dialog visible, which `after` records.
    Export(c.choose, [&](QWidget& dialog) { stayedOpen = dialog.isVisible(); });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.message);
    EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
  }
}

TEST_P(ExportTablesTest, EmptyDefaultTablesClearTheirBoxes) {
  bool imagesChecked = true;
  bool packagesChecked = true;
  bool packagesEnabled = true;
  const auto exportDefaults = [&] {
    Export(
        [&](QWidget& dialog) {
          Click(dialog, "defaultImages");
          Click(dialog, "defaultPackages");
          SetField(dialog, "directory", directory_.wstring());
        },
        [&](QWidget& dialog) {
          imagesChecked = dialog.findChild<QCheckBox*>("defaultImages")->isChecked();
          packagesChecked = dialog.findChild<QCheckBox*>("defaultPackages")->isChecked();
          packagesEnabled = dialog.findChild<QCheckBox*>("defaultPackages")->isEnabled();
        });
  };
  // With DEFIMAGE empty only the images message is shown, and both boxes end unchecked, with the
  // default-packages box disabled.
  exportDefaults();
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"There are no default image settings in the database to export."});
  EXPECT_FALSE(imagesChecked);
  EXPECT_FALSE(packagesChecked);
  EXPECT_FALSE(packagesEnabled);

  // Default images without default packages: the images are written, and only
  // the packages' box is cleared.
  db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, OS) VALUES (1, 32, 'Base', 'CE')");
  boxes_.clear();
  exportDefaults();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::wstring>{L"There are no default software package settings in the database to export."});
  EXPECT_TRUE(imagesChecked);
  EXPECT_FALSE(packagesChecked);
  // Image 1 has no groups, so three empty fields lie between its name and its OS.
  EXPECT_EQ(ReadBytes(File(quillane::kDefImageFile)), "1,32,Base,,,,CE\r\n");
}

TEST_P(ExportTablesTest, ExistingFilesAreReplacedOnlyOnYes) {
  AddDefaults();
  // A stale images file brings up one question that covers every target file.
  WriteBytes(File(quillane::kDefImageFile), "older");
  std::vector<tolmira::ui::MessageBoxRequest> questions;
  int answer = tolmira::ui::IDNO;
  tolmira::ui::SetMessageBoxAnswerer([&](const tolmira::ui::MessageBoxRequest& request) {
    questions.push_back(request);
    return answer;
  });
  const auto images = [&](QWidget& dialog) {
    Click(dialog, "defaultImages");
    SetField(dialog, "directory", directory_.wstring());
  };
  // On No the question is asked once and the old file is kept.
  Export(images);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text,
            L"One or more of the target export files aleady exists.  Do you want to replace the existing file(s)?");
  EXPECT_EQ(questions[0].type, tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION);
  EXPECT_EQ(ReadBytes(File(quillane::kDefImageFile)), "older");

  answer = tolmira::ui::IDYES;
  Export(images);
  // Yes is asked once more, then the file is overwritten with both images in DEFIMGNUM order.
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(ReadBytes(File(quillane::kDefImageFile)), "2,32,Base image,Floor2,*,,CE\r\n3,64,IMG3,*,*,*,NT\r\n");
}

TEST_P(ExportTablesTest, TheOpenDatabasesMenuRunsTheExport) {
  std::vector<long> commands;
  // The database node's menu lists two commands; the second runs the export, the scope command
  // returns S_FALSE, and no box appears.
  for (const auto& entry : driver_->scope_menu(Item(databaseNode_))) commands.push_back(entry.command);
  EXPECT_EQ(commands, (std::vector<long>{32768, 32806}));
  QString shown;
  DriveNextDialog([&](QWidget& dialog) { shown = dialog.objectName(); });
  EXPECT_EQ(driver_->scope_command(32806, Item(databaseNode_)), S_FALSE);
  EXPECT_EQ(shown, "exportTables");
  EXPECT_TRUE(boxes_.empty());
}

// The dialog is wide enough for a title bar to show its caption uncut.
TEST_P(ExportTablesTest, TheCaptionIsShownWhole) {
  QString caption;
  int width = 0;
  DriveNextDialog([&](QWidget& dialog) {
    caption = dialog.windowTitle();
    width = dialog.width();
  });
  scope_->OnExportTables();
  EXPECT_EQ(caption, "Export Default Software Information");
  // WholeCaptionWidth gives the width a title bar needs to show the caption uncut.
  EXPECT_GE(width, tolmira::ui::WholeCaptionWidth(caption)) << width;
}

}  // namespace

// Runs each test of the fixture once per database engine.
TOLMIRA_DB_TEST_SUITE(ExportTablesTest);
