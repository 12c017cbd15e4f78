#pragma once
// The package wizard and the software dialogs against the scope pane in the
// recording console and a real Gorvantrel on both engines: the database
// node "Lab" with its manager folders, current, its MASTER repository the
// share \\depot\master (the folder net/depot/master of the test's root),
// and package files on a "compact disc" folder of the test. Message boxes
// are recorded; a question is answered with `answer_`, any other box OK.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/console/package_files.h"
#include "testing/console/scope_fixture.h"
#include "console/tree/NodeTypes.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace package_testing {

namespace stdfs = std::filesystem;

class PackageTest : public quillane_testing::ScopeDatabaseTest {
 protected:
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\depot\\master', SWREPUSR = 'share', SWREPPWD = '8F88'");
    repository_ = root_.path() / "net" / "depot" / "master";
    stdfs::create_directories(repository_);
    std::wstring share = L"\\\\depot\\master";
    ASSERT_TRUE(databaseNode_->SetRepositoryPath(share));
    // The record as opening the database leaves it: the password in plain text.
    tolmira::text::copy_bounded(databaseNode_->m_pConnectInfo->szMasterRepUser, L"share");
    tolmira::text::copy_bounded(databaseNode_->m_pConnectInfo->szMasterRepPassword, L"pw");
    scope_->AddManagerNodes(databaseNode_);
    driver_->scope_data_object(Item(databaseNode_));
    disc_ = database().folder() / "disc";
    stdfs::create_directories(disc_);
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return (request.type & tolmira::ui::MB_YESNO) == tolmira::ui::MB_YESNO ? answer_ : tolmira::ui::IDOK;
    });
  }

  // The package file written to `folder` (the disc when none is named).
  stdfs::path WritePackage(const PackageFixture& package, const stdfs::path& folder) {
    return WritePackageFile(package, folder);
  }
  stdfs::path WritePackage(const PackageFixture& package) { return WritePackage(package, disc_); }

  // Runs the wizard from its command while `act` drives the sheet.
  void RunWizard(std::function<void(tolmira::ui::PropertySheet&)> act) {
    QTimer::singleShot(0, [act] {
      auto* sheet = dynamic_cast<tolmira::ui::PropertySheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr) << "the wizard is not shown";
      act(*sheet);
    });
    scope_->OnNewPackage();
  }

  static void Click(const QWidget& sheet, int id) {
    static_cast<QPushButton*>(tolmira::ui::FindControl(&sheet, id))->click();
  }
  static int PageId(const tolmira::ui::PropertySheet& sheet) { return sheet.ActivePage()->DialogId(); }
  static void TypePath(const QWidget& sheet, const stdfs::path& path) {
    sheet.findChild<QLineEdit*>("path")->setText(QString::fromStdString(path.string()));
  }

  // Types the path, goes to the Create page, creates and exits; what the
  // status line said and every value of the progress bar.
  struct Run {
    std::wstring status;
    std::vector<int> progress;
  };
  Run Register(const stdfs::path& packageFile) {
    Run run;
    RunWizard([&run, packageFile](tolmira::ui::PropertySheet& sheet) {
      TypePath(sheet, packageFile);
      Click(sheet, tolmira::ui::ID_WIZNEXT);
      Click(sheet, tolmira::ui::ID_WIZNEXT);
      if (PageId(sheet) != 294) return sheet.reject();
      auto* bar = sheet.findChild<QProgressBar*>("progress");
      QObject::connect(bar, &QProgressBar::valueChanged, [&run](int value) { run.progress.push_back(value); });
      Click(sheet, tolmira::ui::ID_WIZNEXT);
      run.status = sheet.findChild<QLabel*>("status")->text().toStdWString();
      Click(sheet, tolmira::ui::ID_WIZFINISH);
    });
    return run;
  }

  // The columns of the first row of a query, "(null)" for NULL; empty
  // without a row.
  std::vector<std::wstring> Row(const std::wstring& sql, int columns, const std::vector<tolmira::odbc::Value>& values = {}) {
    tolmira::odbc::Statement query(db(), sql);
    query.execute(values);
    std::vector<std::wstring> row;
    if (!query.fetch()) return row;
    for (int column = 1; column <= columns; ++column) row.push_back(query.get_text(column).value_or(L"(null)"));
    return row;
  }
  std::vector<std::wstring> PackageRow(const std::wstring& name) {
    return Row(L"SELECT SWPKGNAM, SWPKGDSC, SWPKGCAT, SCRIPTFILE, OS, ACTIVE FROM SWPKGS WHERE SWPKGNAM = ?", 6, {name});
  }
  std::vector<std::wstring> LoggedActions() { return scope_testing::LoggedActions(db()); }

  // The texts of the boxes shown so far.
  std::vector<std::wstring> BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    return texts;
  }

  static std::string Content(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  stdfs::path repository_;
  stdfs::path disc_;
  int answer_ = tolmira::ui::IDYES;
};

}  // namespace package_testing
