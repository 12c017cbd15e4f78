// The image registry page on both engines: the configurable image Image
// (Image.tsp and its folder on the MASTER share) carries the registry file
// of the filter's "exclusions" case, and the base directory holds the
// exclusion template whose entries Paint, Defaults and Keys together remove
// what that case removes. Next copies the package, filters the copy's
// registry file and registers the copy; the wizard then distributes the
// copy. Names that would leave the repository are refused, and a copy
// broken half way leaves the package as it was.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTimer>
#include <fstream>
#include <set>

#include "console/controls/TreeCtrlX.h"
#include "console/distribution/tests/distribution_fixture.h"
#include "console/tree/NodeTypes.h"
#include "console/util/system/RegistrySettings.h"
#include "testing/db/refused_writes.h"
#include "testing/file_contents.h"
#include "testing/mgmt/filter_library.h"

namespace distribution_testing {
namespace {

namespace fs = std::filesystem;
using quillane::CTreeCtrlX;
using tolmira::testing::ReadFileContent;
using tolmira::testing::WriteFileContent;

// The exclusion template, as the filter reads it: UTF-16LE with its mark.
constexpr const wchar_t* kTemplateText =
    L"\r\n[KeywordSections]\r\n\"Keep-SectionSubsection\"=\"\"\r\n\"AvailableExclusions\"=\"\"\r\n\r\n"
    L"[Keep-SectionSubsection]\r\n\"Vendor\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Vendor\"\r\n\r\n"
    L"[AvailableExclusions]\r\n"
    L"\"Paint\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\A\",\"Color\",\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\A\","
    L"\"Shape\"\r\n"
    L"\"Defaults\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\A\",\"@\",\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\A\","
    L"\"Missing\"\r\n"
    L"\"Keys\"=multi_sz:\"HKEY_LOCAL_MACHINE\\Software\\Vendor\\B\",\"\",\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\C\","
    L"\"\"\r\n";
constexpr const char* kConfigLine = "SF \"CEConfig\" \"<regroot>/settings.reg\" \"Paint\"";

class ImageRegistryPage : public DistributionWizardTest {
 protected:
  void SetUp() override {
    DistributionWizardTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path base = root_.path() / "drives" / "c" / "Tolmira";
    WriteFileContent(base / "Psnmp.tpl", "\xFF\xFE" + tolmira::text::to_utf16le_bytes(kTemplateText));
    ASSERT_EQ(tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey,
                                              quillane::kBaseDir, L"C:\\Tolmira"),
              ERROR_SUCCESS);
    WriteImage(kConfigLine);
    WriteFileContent(share_ / "Image" / "settings.reg", InputRegistry());
    WriteFileContent(share_ / "Image" / "bin" / "image.bin", std::string(100000, 'i'));
    db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, SCRIPTFILE, ACTIVE) VALUES "
                 L"('Image', 'Office', 'Thin client image', 'Image.tsp', 1)");
  }

  void WriteImage(const std::string& configLine) const { WritePackage("Image.tsp", "CO XP\r\n" + configLine); }
  static std::string InputRegistry() {
    return tarnwicke_testing::ReadBytes(tarnwicke_testing::DataFolder() / "exclusions" / "input.reg");
  }

  QWidget* ImagePage() const { return Page("pageSWDistWiz3A"); }
  CTreeCtrlX* Exclusions() const { return dynamic_cast<CTreeCtrlX*>(ImagePage()->findChild<QTreeWidget*>("tree")); }
  std::vector<std::wstring> Ticked() const {
    QStringList texts;
    Exclusions()->GetCheckedItems(texts);
    std::vector<std::wstring> names;
    for (const QString& text : texts) names.push_back(text.toStdWString());
    return names;
  }
  void Tick(int row) const { CTreeCtrlX::SetState(Exclusions()->topLevelItem(row), CTreeCtrlX::kChecked); }
  // The names on the MASTER share.
  std::set<std::string> ShareEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(share_)) names.insert(entry.path().filename().string());
    return names;
  }
  std::vector<std::wstring> HiddenColumn(const std::wstring& column) {
    const std::wstring sql = L"SELECT " + column + L" FROM SWPKGS WHERE SWPKGCAT = 'Hidden'";
    return scope_testing::ColumnTexts(db(), sql.c_str());
  }
  std::vector<std::wstring> HiddenPackages() { return HiddenColumn(L"SWPKGNAM"); }
  // The image through its page and every client of North chosen, up to the
  // when page; the copy's name.
  std::wstring CopyForNorth() {
    ChooseUpToTheClientPage(L"Office", L"Image", L"North");
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 344);
    const std::wstring copy = sheet_->GetImageCopyFolderName();
    Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
    Click(ui::ID_WIZNEXT);
    return copy;
  }
  // Next on the image page is refused with the one warning, and nothing is
  // left on the share or anywhere above it.
  void ExpectNextRefused() {
    const std::set<std::string> before = ShareEntries();
    RunWizard([&] {
      ChooseUpToTheClientPage(L"Office", L"Image", L"North");
      ASSERT_EQ(CurrentPage(), 367);
      Click(ui::ID_WIZNEXT);
      EXPECT_EQ(CurrentPage(), 367);
    });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"Could not create a customized replacement script.");
    EXPECT_EQ(ShareEntries(), before);
    EXPECT_FALSE(fs::exists(root_.path() / "shares" / "victim.reg"));
    EXPECT_TRUE(HiddenPackages().empty());
  }
};

TEST_P(ImageRegistryPage, TheFilteredCopyIsDistributedInPlaceOfThePackage) {
  // Alpha sits behind a remote repository: the copy lives in the MASTER
  // repository only, so the wizard does not check the remote one.
  db().execute(L"INSERT INTO SWREPS (SWREPNAME, SWREPPATH, SWREPUSR, SWREPPWD) VALUES ('East', "
               L"'\\\\localhost\\east\\', 'share', '8F88')");
  db().execute(L"INSERT INTO SUBNET (SUBNET, SWREPID) SELECT '10.1.0.255', SWREPID FROM SWREPS WHERE SWREPNAME = "
               L"'East'");
  db().execute(L"UPDATE CLIENTS SET SUBNET = '10.1.0.255' WHERE CLNAME = 'Alpha'");
  std::wstring copy;
  std::vector<int> pages;
  RunWizard([&] {
    ChooseUpToTheClientPage(L"Office", L"Image", L"North");
    ASSERT_EQ(CurrentPage(), 367);
    EXPECT_TRUE(Button(ui::ID_WIZBACK)->isEnabled());
    EXPECT_EQ(ImagePage()->findChild<QLabel*>("text")->text(),
              QString("When distributing this image you may either replace the registry on each client or append "
                      "the image's registry to each client's registry:"));
    EXPECT_TRUE(ImagePage()->findChild<QRadioButton*>("replace")->isChecked());
    ASSERT_EQ(Exclusions()->topLevelItemCount(), 3);
    EXPECT_EQ(Ticked(), std::vector<std::wstring>{L"Paint"}) << "the configuration line names Paint";
    Tick(1);
    Tick(2);
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 344);
    EXPECT_EQ(sheet_->m_nPreviousPage, 367);
    copy = sheet_->GetImageCopyFolderName();
    EXPECT_EQ(sheet_->GetImageCopyFolder(), L"\\\\localhost\\rep\\" + copy);
    Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
    Click(ui::ID_WIZNEXT);
    pages.push_back(CurrentPage());
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(Status().toStdWString(), L"Scheduling distribution of 'Image' as '" + copy + L"' to client 'Charlie'");
    Click(ui::ID_WIZFINISH);
  });
  EXPECT_EQ(pages, std::vector<int>{346});
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_[0].text);
  ASSERT_TRUE(copy.starts_with(L"Image") && copy.size() > 5) << tolmira::text::narrow(copy);
  const std::string name = tolmira::text::narrow(copy);

  // The copy's registry file is the filter's own result for the case.
  EXPECT_EQ(ReadFileContent(share_ / name / "settings.reg"),
            tarnwicke_testing::ReadBytes(tarnwicke_testing::DataFolder() / "exclusions" / "expected.reg"));
  EXPECT_EQ(ReadFileContent(share_ / name / "bin" / "image.bin"), std::string(100000, 'i'));
  const std::string script = ReadFileContent(share_ / (name + ".scr"));
  EXPECT_NE(script.find(std::string(kConfigLine) + " \"REPLACE\"\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("NUMBER=" + name + "\r\n"), std::string::npos) << script;
  // The package itself is as it was.
  EXPECT_EQ(ReadFileContent(share_ / "Image" / "settings.reg"), InputRegistry());
  EXPECT_EQ(ShareEntries(), (std::set<std::string>{"Image", "Image.tsp", "Writer.tsp", name, name + ".scr"}));

  const struct {
    const wchar_t* column;
    std::wstring value;
  } columns[] = {{L"SWPKGNAM", copy},   {L"SWPKGDSC", L"Temporary package modified for a configurable image"},
                 {L"SCRIPTFILE", copy + L".scr"}, {L"OS", L"XP"}, {L"KAVRINPK", L"1"}, {L"ACTIVE", L"1"}};
  for (const auto& column : columns) {
    EXPECT_EQ(HiddenColumn(column.column), std::vector<std::wstring>{column.value}) << tolmira::text::narrow(column.column);
  }
  std::vector<PendingRow> expected = NorthRows(L"DEMAND");
  for (PendingRow& row : expected) row.package = copy;
  EXPECT_EQ(Pending(), expected);
}

// No pending update could be made: nothing names the copy, and the Create
// step removes its files (its hidden row stays).
TEST_P(ImageRegistryPage, ACopyNoUpdateNamesIsRemovedByTheCreateStep) {
  tolmira::testing::refuse_writes(db(), engine(), L"refuse_updates", L"INSERT", L"PENDING", L"No updates today");
  std::wstring copy;
  RunWizard([&] {
    copy = CopyForNorth();
    EXPECT_TRUE(fs::exists(share_ / tolmira::text::narrow(copy)));
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZFINISH);
  });
  EXPECT_EQ(boxes_.size(), 3u) << "one refusal a client";
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(ShareEntries(), (std::set<std::string>{"Image", "Image.tsp", "Writer.tsp"}));
  EXPECT_EQ(HiddenPackages(), std::vector<std::wstring>{copy});
}

TEST_P(ImageRegistryPage, AFailedNextKeepsTheCopyUntilCancel) {
  WriteImage("SF \"PryxConfig\" APPEND \"<regroot>\\settings.reg\"");
  const fs::path exclusionTemplate = root_.path() / "drives" / "c" / "Tolmira" / "Psnmp.tpl";
  std::wstring copy;
  std::string script;
  RunWizard([&] {
    ChooseUpToTheClientPage(L"Office", L"Image", L"North");
    ASSERT_EQ(CurrentPage(), 367);
    EXPECT_TRUE(ImagePage()->findChild<QRadioButton*>("append")->isChecked());
    // The template goes missing once the page is set up: the filter
    // refuses, and the page stays with its copy.
    fs::remove(exclusionTemplate);
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 367);
    EXPECT_TRUE(Button(ui::ID_WIZNEXT)->isEnabled());
    EXPECT_TRUE(Button(ui::ID_WIZBACK)->isEnabled());
    copy = sheet_->GetImageCopyFolderName();
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(sheet_->GetImageCopyFolderName(), copy) << "the copy is used again";
    script = ReadFileContent(share_ / tolmira::text::narrow(copy + L".scr"));
    Click(ui::IDCANCEL_BUTTON);
  });
  ASSERT_FALSE(copy.empty());
  EXPECT_NE(script.find("SF \"PryxConfig\" APPEND \"<regroot>\\settings.reg\" \"APPEND\"\r\n"), std::string::npos)
      << "one choice after two runs: " << script;
  EXPECT_FALSE(fs::exists(share_ / tolmira::text::narrow(copy)));
  EXPECT_FALSE(fs::exists(share_ / tolmira::text::narrow(copy + L".scr")));
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text,
            L"Tolmira could not set the exclusions for the image.\nReturn Type: Failure\nError Type: MGT\n"
            L"Error Code: 4805: Template File 'C:\\Tolmira\\Psnmp.tpl' Not Found");
  EXPECT_EQ(boxes_[1].text, boxes_[0].text);
  EXPECT_TRUE(HiddenPackages().empty());

  // Without the template the page cannot be set up, and the wizard ends.
  boxes_.clear();
  RunWizard([&] {
    ChooseUpToTheClientPage(L"Office", L"Image", L"North");
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet_->isVisible());
  });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"Tolmira could not open the file: C:\\Tolmira\\Psnmp.tpl.  It is required to configure this image.");
}

// The copy is made, but its registry file would be written above the
// package folder: refused, and Cancel removes the copy.
TEST_P(ImageRegistryPage, ARegistryFileAboveThePackageFolderIsRefused) {
  fs::create_directories(share_ / "sub");
  WriteImage("SF \"CEConfig\" \"<regroot>/../../victim.reg\"");
  ExpectNextRefused();
}

// A script file name with a folder in it would take the package from
// elsewhere: no copy is made.
TEST_P(ImageRegistryPage, AScriptFileOutsideTheRepositoryFolderIsRefused) {
  fs::create_directories(share_ / "sub");
  db().execute(L"UPDATE SWPKGS SET SCRIPTFILE = 'sub\\..\\Image.tsp' WHERE SWPKGNAM = 'Image'");
  ExpectNextRefused();
}

// The package's registry file is a link to a file outside the repository:
// its copy would be read from there and written back there.
TEST_P(ImageRegistryPage, ARegistryFileLinkedOutOfThePackageIsRefused) {
  const fs::path outside = root_.path() / "outside.reg";
  WriteFileContent(outside, InputRegistry());
  fs::remove(share_ / "Image" / "settings.reg");
  fs::create_symlink(outside, share_ / "Image" / "settings.reg");
  ExpectNextRefused();
  EXPECT_EQ(ReadFileContent(outside), InputRegistry());
}

// A Next that failed after the filter ran is run again with another
// choice: the copy's registry file is filtered afresh from the package's,
// and the package's own file, which lacks the header the filter mends in,
// is left as it was.
TEST_P(ImageRegistryPage, ANextRunAgainFiltersThePackagesOwnFile) {
  WritePackage("Image.tsp", kConfigLine);  // no operating system
  const std::string headerless =
      "\xFF\xFE" + tolmira::text::to_utf16le_bytes(L"\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor\\A]\r\n"
                                                  L"\"Color\"=\"red\"\r\n\"Size\"=dword:00000003\r\n\r\n"
                                                  L"[HKEY_LOCAL_MACHINE\\Software\\Vendor\\B]\r\n\"Gone\"=\"1\"\r\n");
  WriteFileContent(share_ / "Image" / "settings.reg", headerless);
  std::wstring filtered;
  std::string script;
  RunWizard([&] {
    ChooseUpToTheClientPage(L"Office", L"Image", L"North");
    ASSERT_EQ(CurrentPage(), 367);
    Tick(2);
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 367);
    const fs::path copy = share_ / tolmira::text::narrow(sheet_->GetImageCopyFolderName());
    EXPECT_EQ(tarnwicke_testing::RegistryText(ReadFileContent(copy / "settings.reg")).find(L"\"Gone\""),
              std::wstring::npos)
        << "Keys was ticked";
    // The administrator gives the copy an operating system and unticks Keys.
    std::string text = ReadFileContent(copy.string() + ".scr");
    text.insert(text.find("[Script]"), "OS=XP\r\n");
    WriteFileContent(copy.string() + ".scr", text);
    CTreeCtrlX::SetState(Exclusions()->topLevelItem(2), CTreeCtrlX::kUnchecked);
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 344);
    filtered = tarnwicke_testing::RegistryText(ReadFileContent(copy / "settings.reg"));
    script = ReadFileContent(copy.string() + ".scr");
  });
  EXPECT_NE(filtered.find(L"\"Gone\"=\"1\""), std::wstring::npos) << tolmira::text::narrow(filtered);
  EXPECT_NE(filtered.find(L"\"Size\"=dword:00000003"), std::wstring::npos) << tolmira::text::narrow(filtered);
  EXPECT_EQ(filtered.find(L"\"Color\""), std::wstring::npos) << "Paint stays ticked";
  EXPECT_NE(script.find(std::string(kConfigLine) + " \"REPLACE\"\r\n"), std::string::npos) << script;
  EXPECT_EQ(ReadFileContent(share_ / "Image" / "settings.reg"), headerless);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].text.starts_with(L"The Operating System of image '\\\\localhost\\rep\\Image"))
      << tolmira::text::narrow(boxes_[0].text);
}

TEST_P(ImageRegistryPage, ACopyBrokenHalfWayLeavesThePackageAsItWas) {
  const std::string package = ReadFileContent(share_ / "Image.tsp");
  RunWizard([&] {
    ChooseUpToTheClientPage(L"Office", L"Image", L"North");
    ASSERT_EQ(CurrentPage(), 367);
    // Cancel is pressed while the package folder is being copied.
    QTimer::singleShot(0, sheet_, [this] { Click(ui::IDCANCEL_BUTTON); });
    Click(ui::ID_WIZNEXT);
    EXPECT_FALSE(sheet_->isVisible());
    EXPECT_FALSE(sheet_->m_bImageCopyMade);
  });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].text.starts_with(L"Could not create the temporary script folder (\\\\localhost\\rep\\Image"))
      << tolmira::text::narrow(boxes_[0].text);
  EXPECT_TRUE(boxes_[0].text.ends_with(L") to handle the exceptions for this package: the operation was canceled."))
      << tolmira::text::narrow(boxes_[0].text);
  EXPECT_EQ(ShareEntries(), (std::set<std::string>{"Image", "Image.tsp", "Writer.tsp"}));
  EXPECT_EQ(ReadFileContent(share_ / "Image.tsp"), package);
  EXPECT_EQ(ReadFileContent(share_ / "Image" / "settings.reg"), InputRegistry());
  EXPECT_EQ(ReadFileContent(share_ / "Image" / "bin" / "image.bin"), std::string(100000, 'i'));
  EXPECT_TRUE(HiddenPackages().empty());
  EXPECT_TRUE(Pending().empty());
}

// The copy is distributed with each client's RDP settings preserved. The
// service's part: Alpha's and Charlie's settings arrive, while Bravo's wait
// is cancelled. Alpha's updates already name the copy, so the Cancel keeps
// it, and Charlie after Bravo gets the copy too.
TEST_P(ImageRegistryPage, CancelDuringASettingsWaitKeepsTheCopyThatUpdatesName) {
  const std::wstring bravo = L"0A0000000002";
  bool cancelled = false;
  std::wstring copy;
  RunWizard([&] {
    copy = CopyForNorth();
    sheet_->m_bImageHasRDPSettings = true;
    Click(ui::ID_WIZBACK);
    ASSERT_EQ(CurrentPage(), 349);
    Page("pageSWDistWiz6")->findChild<QRadioButton*>("preserveClient")->setChecked(true);
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 351);
    auto* service = new QTimer(sheet_);
    QObject::connect(service, &QTimer::timeout, [&] {
      if (Progress() == 100) return service->stop();
      // Each queued retrieval names the folder its settings go to.
      tolmira::odbc::Statement queued(db(), L"SELECT CLMACADD, ACTION FROM RTPEND");
      queued.execute({});
      while (queued.fetch()) {
        if (queued.get_text(1).value_or(L"") == bravo) {
          if (!cancelled) sheet_->reject();
          cancelled = true;
          continue;
        }
        const std::wstring action = queued.get_text(2).value_or(L"");
        const std::string script = ReadFileContent(share_ / tolmira::text::narrow(action.substr(16)));
        const std::string prefix = "\\\\localhost\\rep\\";
        const std::size_t start = script.find(prefix);
        if (start == std::string::npos) continue;
        const std::size_t end = script.find('\\', start + prefix.size());
        const fs::path folder = share_ / script.substr(start + prefix.size(), end - start - prefix.size());
        if (fs::is_directory(folder)) std::ofstream(folder / "TSClient.reg") << "REGEDIT4";
      }
    });
    service->start(200);
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(Progress(), 100);
  });
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_[0].text);
  std::vector<std::wstring> named;
  for (const PendingRow& row : Pending()) {
    if (row.order == 1) named.push_back(row.mac + L" " + row.package);
  }
  EXPECT_EQ(named, (std::vector<std::wstring>{L"0A0000000001 " + copy, L"0A0000000003 " + copy}));
  EXPECT_TRUE(fs::exists(share_ / tolmira::text::narrow(copy) / "settings.reg"));
  EXPECT_TRUE(fs::exists(share_ / tolmira::text::narrow(copy + L".scr")));
}

// A package whose folder is gone is not copied: nothing is made.
TEST_P(ImageRegistryPage, APackageWithoutItsFolderIsNotCopied) {
  fs::remove_all(share_ / "Image");
  RunWizard([&] {
    ChooseUpToTheClientPage(L"Office", L"Image", L"North");
    ASSERT_EQ(CurrentPage(), 367);
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 367);
    EXPECT_FALSE(sheet_->m_bImageCopyMade);
  });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"The source script file (\\\\localhost\\rep\\Image.tsp) or folder "
                            L"(\\\\localhost\\rep\\Image) does not exist.");
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Error");
  EXPECT_EQ(ShareEntries(), (std::set<std::string>{"Image.tsp", "Writer.tsp"}));
  EXPECT_TRUE(HiddenPackages().empty());
}

// A configurable image dropped on a group starts at the image page, which
// offers Next only; Back from the client page removes the copy, and the
// next Next makes a new one.
TEST_P(ImageRegistryPage, DropModeStartsAtTheImagePage) {
  CNode* software = databaseNode_->FindNode(NODETYPE_SOFTWARE_MANAGER, 0);
  scope_->ExpandNode(software);
  CNode* image = nullptr;
  for (const auto& category : software->Children()) {
    if (std::wstring(category->m_szName) != L"Office") continue;
    scope_->ExpandNode(category.get());
    for (const auto& package : category->Children()) {
      if (std::wstring(package->m_szName) == L"Image") image = package.get();
    }
  }
  ASSERT_NE(image, nullptr);
  CNode* manager = databaseNode_->FindNode(NODETYPE_CLIENT_MANAGER, 0);
  scope_->ExpandNode(manager);
  std::wstring first;
  std::wstring second;
  wizard_testing::DriveNextWizard([&](ui::PropertySheet& sheet) {
    sheet_ = dynamic_cast<CSheetSWDistWiz*>(&sheet);
    ASSERT_NE(sheet_, nullptr);
    ASSERT_EQ(CurrentPage(), 367);
    EXPECT_FALSE(Button(ui::ID_WIZBACK)->isEnabled());
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 344);
    EXPECT_TRUE(Button(ui::ID_WIZBACK)->isEnabled());
    first = sheet_->GetImageCopyFolderName();
    Click(ui::ID_WIZBACK);
    ASSERT_EQ(CurrentPage(), 367);
    EXPECT_FALSE(fs::exists(share_ / tolmira::text::narrow(first)));
    EXPECT_FALSE(fs::exists(share_ / tolmira::text::narrow(first + L".scr")));
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 344);
    second = sheet_->GetImageCopyFolderName();
    Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZFINISH);
  });
  scope_->RunDistributionWizardFor(image, manager->Children()[0].get());
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_[0].text);
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(share_ / tolmira::text::narrow(second) / "settings.reg"));
  std::vector<PendingRow> expected = NorthRows(L"DEMAND");
  for (PendingRow& row : expected) row.package = second;
  EXPECT_EQ(Pending(), expected);
}

TOLMIRA_DB_TEST_SUITE(ImageRegistryPage);

}  // namespace
}  // namespace distribution_testing
