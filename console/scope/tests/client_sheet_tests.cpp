// The client property sheets on both engines: the pages a client's O.S.
// gives, one sheet per client, sheets that close with the console, the
// lists of the pages and their sorting, and the diagnostics page's work
// against the MASTER share and the real-time command table (the service's
// side is the end-to-end suite's).
#include <fcntl.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "console/controls/ScopeImages.h"
#include "console/dialogs/sheet/ClientDiagnostics.h"
#include "console/dialogs/sheet/PageClientProperties4.h"
#include "console/dialogs/sheet/SheetClientProperties.h"
#include "console/scope/ComponentData.h"
#include "testing/console/scope_fixture.h"
#include "console/tree/NodeTypes.h"
#include "platform/fs/files/fd_io.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace {

namespace fs = std::filesystem;
using quillane::CSheetClientProperties;
using quillane_testing::Header;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The files of a folder with the extension.
std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  return files;
}

// A report coming as an FTP server writes one: created, written in parts,
// then closed. The repository's FTP server locks it for writing until the
// whole has come; an FTP server of the administrator's own may take no lock
// at all. The FTP server is another process; in this one the lock is one of
// the opening's own, which the page's closing of its own openings of the
// file does not release.
class ReportComing {
 public:
  ReportComing(const fs::path& path, bool locked)
      : file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
    if (!locked) return;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(file_.get(), F_OFD_SETLK, &lock), 0) << path;
  }
  void Write(const std::string& text) { EXPECT_EQ(tolmira::fs::write_all(file_.get(), text), 0); }
  void End() { file_ = tolmira::fs::UniqueFd(); }

 private:
  tolmira::fs::UniqueFd file_;
};

// Client nodes below the Client Manager of "Lab"; the MASTER repository is
// the share \\localhost\rep of the test's root.
class ClientSheetTest : public quillane_testing::ScopeDatabaseTest {
 protected:
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    share_ = root_.path() / "shares" / "rep";
    fs::create_directories(share_);
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\localhost\\rep\\', SWREPUSR = 'share', SWREPPWD = '8F88'");
    tolmira::text::copy_bounded(databaseNode_->m_pConnectInfo->szMasterRepPath, L"\\\\localhost\\rep\\");
    NODEINFO header = Header(L"Client Manager", NODETYPE_CLIENT_MANAGER, databaseNode_);
    manager_ = scope_->CreateNode(databaseNode_, &header, true, true);
  }

  CNode* AddClient(const wchar_t* name, const wchar_t* mac, const wchar_t* os) {
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, OS, CLIENTID, FLASHSZ) VALUES (?, ?, ?, 1, 64)",
                 {std::wstring(mac), std::wstring(name), std::wstring(os)});
    CLIENTINFO client;
    client.CLMACADD = mac;
    client.CLNAME = name;
    client.OS = os;
    client.CLIENTID = 1;
    client.FLASHSZ = 64;
    client.AGENTVERSION = L"3.1";
    NODEINFO header = Header(name, NODETYPE_CLIENT, manager_);
    CNode* node = scope_->CreateNode(manager_, &header, false, false);
    node->SetClientInfo(client);
    return node;
  }

  CSheetClientProperties* Open(CNode* node) {
    scope_->ShowClientProperties(node);
    for (CSheetClientProperties* sheet : scope_->ClientSheets()) {
      if (sheet->BelongsTo(node)) return sheet;
    }
    return nullptr;
  }

  static std::vector<std::wstring> Captions(const CSheetClientProperties& sheet) {
    std::vector<std::wstring> captions;
    for (int i = 0; i < sheet.PageCount(); ++i) captions.push_back(sheet.Page(i)->Caption());
    return captions;
  }

  static std::vector<std::wstring> Column(const QTreeWidget& list, int column) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i) texts.push_back(list.topLevelItem(i)->text(column).toStdWString());
    return texts;
  }

  // Shows the diagnostics page (the last) and lets the console run until
  // its work has ended.
  std::wstring RunDiagnostics(CSheetClientProperties& sheet) {
    QPointer<quillane::CPageClientProperties4> page =
        dynamic_cast<quillane::CPageClientProperties4*>(sheet.Page(sheet.PageCount() - 1));
    sheet.SetActivePage(sheet.PageCount() - 1);
    QApplication::processEvents();  // the page's own message runs the work
    return page != nullptr ? page->Text() : L"(closed)";
  }

  fs::path share_;
  CNode* manager_ = nullptr;
};

TEST_P(ClientSheetTest, TheClientsOSChoosesThePages) {
  const struct {
    const wchar_t* os;
    std::vector<std::wstring> pages;
  } cases[] = {
      {L"CE", {L"Client Information", L"Software Packages", L"Log History"}},
      {L"ZQ", {L"Client Information", L"Log History"}},
      {L"XP", {L"Client Information", L"Software Packages", L"Log History", L"Diagnostic Information"}},
  };
  int number = 0;
  for (const auto& c : cases) {
    const std::wstring mac = L"0A000000000" + std::to_wstring(++number);
    CSheetClientProperties* sheet = Open(AddClient(L"term", mac.c_str(), c.os));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Captions(*sheet), c.pages);
    EXPECT_EQ(sheet->windowTitle().toStdWString(), L"term Properties");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isModal());
  }
  EXPECT_EQ(scope_->ClientSheets().size(), 3u);
}

TEST_P(ClientSheetTest, ASecondPropertiesActionRaisesTheOpenSheet) {
  CNode* node = AddClient(L"term1", L"0A0000000001", L"CE");
  CSheetClientProperties* first = Open(node);
  scope_->ShowClientProperties(node);
  ASSERT_EQ(scope_->ClientSheets().size(), 1u);
  EXPECT_EQ(scope_->ClientSheets().front(), first);
  // So does the action on the node of a rebuilt tree for the same client.
  NODEINFO header = Header(L"term1", NODETYPE_CLIENT, manager_);
  CNode* again = scope_->CreateNode(manager_, &header, false, false);
  again->SetClientInfo(*node->m_pClientInfo);
  scope_->ShowClientProperties(again);
  EXPECT_EQ(scope_->ClientSheets().size(), 1u);
  // Closing it takes it out of the list; the next action opens a new one.
  first->reject();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(scope_->ClientSheets().empty());
  EXPECT_NE(Open(node), nullptr);
}

TEST_P(ClientSheetTest, TwoSheetsForTwoClientsCloseWithTheConsole) {
  QPointer<CSheetClientProperties> first = Open(AddClient(L"term1", L"0A0000000001", L"CE"));
  QPointer<CSheetClientProperties> second = Open(AddClient(L"term2", L"0A0000000002", L"ZQ"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.data(), second.data());
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(second->isVisible());
  driver_.reset();  // the console ends the snap-in
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

TEST_P(ClientSheetTest, RemovingTheDatabaseFromTheConsoleClosesItsSheets) {
  QPointer<CSheetClientProperties> sheet = Open(AddClient(L"term1", L"0A0000000001", L"CE"));
  ASSERT_NE(sheet, nullptr);
  std::vector<scope_testing::DialogShown> shown;
  scope_testing::AnswerNextDialog("yes", shown);
  EXPECT_EQ(driver_->notify_scope(Item(databaseNode_), MMCN_DELETE), S_OK);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(sheet, nullptr);
  EXPECT_TRUE(scope_->ClientSheets().empty());
}

TEST_P(ClientSheetTest, TheListsShowTheClientItsPackagesAndItsLog) {
  CNode* node = AddClient(L"term1", L"0A0000000001", L"CE");
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGDSC, ACTIVE) VALUES "
               L"('Viewer', 'The viewer', 1), ('Agent', 'The agent', 0)");
  // A package's date is its first delivery to the client.
  db().execute(L"INSERT INTO CLSWPKGS (CLMACADD, SWPKGNAM, SENDTIME) VALUES "
               L"('0A0000000001', 'Viewer', '2026-03-04 15:06:00'), ('0A0000000001', 'Agent', NULL)");
  db().execute(L"INSERT INTO LOG (CREATETIME, CLMACADD, ACTION, USERID, ERRCODE, ERRDESC) VALUES "
               L"('2026-01-01 08:00:00', '0A0000000001', 'Reboot', 'anna', 0, 'done'), "
               L"('2026-01-02 09:30:00', '0A0000000001', 'Update', 'bert', 9999, 'failed'), "
               L"('2026-01-03 10:00:00', '0A0000000002', 'Other client', 'anna', 0, '')");
  CSheetClientProperties* sheet = Open(node);
  ASSERT_NE(sheet, nullptr);
  const auto list = [&](int page) {
    sheet->SetActivePage(page);
    return sheet->Page(page)->findChild<QTreeWidget*>("list");
  };
  const QTreeWidget* info = list(0);
  ASSERT_EQ(info->topLevelItemCount(), 21);
  EXPECT_EQ(Column(*info, 0)[8], L"Tolmira Agent");
  EXPECT_EQ(Column(*info, 1)[8], L"3.1");
  EXPECT_EQ(Column(*info, 1)[9], L"64");
  EXPECT_EQ(Column(*info, 0)[20], L"Client ID");
  EXPECT_EQ(Column(*info, 1)[20], L"Tolmira Thin Client");

  QTreeWidget* packages = list(1);
  std::vector<std::wstring> updated = Column(*packages, 2);
  std::sort(updated.begin(), updated.end());
  EXPECT_EQ(updated, (std::vector<std::wstring>{L"03/04/2026 03:06 PM", L"Not Available"}));
  // A header click sorts ascending, the same click again descending.
  packages->header()->sectionClicked(0);
  EXPECT_EQ(Column(*packages, 0), (std::vector<std::wstring>{L"Agent", L"Viewer"}));
  packages->header()->sectionClicked(0);
  EXPECT_EQ(Column(*packages, 0), (std::vector<std::wstring>{L"Viewer", L"Agent"}));
  // Each row's image, moved with its row: active and inactive packages,
  // entries that succeeded and failed.
  const quillane::ScopeImages strip;
  const auto drawn = [](const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  EXPECT_FALSE(drawn(strip.Icon(34)).isNull());
  EXPECT_EQ(drawn(packages->topLevelItem(0)->icon(0)), drawn(strip.Icon(34)));
  EXPECT_EQ(drawn(packages->topLevelItem(1)->icon(0)), drawn(strip.Icon(35)));

  const QTreeWidget* log = list(2);
  EXPECT_EQ(Column(*log, 2), (std::vector<std::wstring>{L"Update", L"Reboot"}));
  EXPECT_EQ(drawn(log->topLevelItem(0)->icon(0)), drawn(strip.Icon(39)));
  EXPECT_EQ(drawn(log->topLevelItem(1)->icon(0)), drawn(strip.Icon(43)));
  EXPECT_EQ(Column(*log, 0)[0], L"01/02/2026 09:30 AM");
  EXPECT_EQ(Column(*log, 4)[0], L"failed");
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(ClientSheetTest, DiagnosticsRefuseClientsTheyCannotServe) {
  // A name that would end the GF line's argument or line, or leave its
  // folder, writes no script.
  const std::wstring unsafe = L"' cannot be written into a script: it holds a line break, a double quote, '..' or a "
                              L"path separator.";
  const struct {
    const wchar_t* name;
    const wchar_t* os;
    const wchar_t* mac;
    std::wstring text;
  } cases[] = {
      {L"term", L"LX", L"0A0000000001", L"Client Diagnostics are not available for clients with an O.S. of 'LX'."},
      {L"term", L"xp", L"0A0000000002", L"Client Diagnostics are not available for clients with an O.S. of 'xp'."},
      {L"term", L"NT", L"", L"There is no MAC address for client 'term'."},
      {L"t\" \"C:\\boot.ini", L"XP", L"0A0000000003", L"The name of client 't\" \"C:\\boot.ini" + unsafe},
      // (the page shows a CR LF as one line break)
      {L"t\r\nRB", L"XP", L"0A0000000004", L"The name of client 't\nRB" + unsafe},
      {L"t\nRB", L"NT", L"0A0000000005", L"The name of client 't\nRB" + unsafe},
      {L"..\\..\\boot", L"XP", L"0A0000000006", L"The name of client '..\\..\\boot" + unsafe},
      {L"../boot", L"XP", L"0A0000000007", L"The name of client '../boot" + unsafe},
  };
  for (const auto& c : cases) {
    CNode* node = AddClient(c.name, c.mac, c.os);
    if (std::wstring(c.mac).empty()) {
      CLIENTINFO client = *node->m_pClientInfo;
      client.CLMACADD.clear();
      node->SetClientInfo(client);
    }
    CSheetClientProperties* sheet = Open(node);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(RunDiagnostics(*sheet), c.text) << tolmira::text::narrow(c.name);
  }
  EXPECT_TRUE(FilesWithExtension(share_, ".scr").empty());
  EXPECT_TRUE(scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM RTPEND").empty());
}

TEST_P(ClientSheetTest, TheScriptIsQueuedAndTheReplyFileIsShown) {
  db().execute(L"UPDATE PARAMTR SET CLINFOTIMEOUT = 30");
  CSheetClientProperties* sheet = Open(AddClient(L"term1", L"0A0000000001", L"XP"));
  ASSERT_NE(sheet, nullptr);
  // The service's part: once the script is there, its reply.
  std::string script;
  fs::path reply;
  QTimer service;
  QObject::connect(&service, &QTimer::timeout, [&] {
    const auto scripts = FilesWithExtension(share_, ".scr");
    if (scripts.empty() || !script.empty()) return;
    script = ReadAll(scripts[0]);
    reply = fs::path(scripts[0]).replace_extension(".err");
    std::ofstream(reply) << "[SCRIPT_ERROR]\r\nERROR=2\r\n";
  });
  service.start(200);
  const auto start = std::chrono::steady_clock::now();
  const std::wstring shown = RunDiagnostics(*sheet);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(shown, L"[SCRIPT_ERROR]\nERROR=2\n");
  EXPECT_FALSE(fs::exists(reply));

  const std::vector<std::wstring> actions = scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM RTPEND");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_TRUE(actions[0].starts_with(L"\\\\localhost\\rep\\")) << std::string(actions[0].begin(), actions[0].end());
  EXPECT_TRUE(actions[0].ends_with(L".scr"));
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT CLMACADD FROM RTPEND"), std::vector<std::wstring>{L"0A0000000001"});
  // The report comes into the repository's folder for reports, under the
  // script's number.
  const std::string report = reply.stem().string() + ".txt";
  EXPECT_EQ(script,
            "[Version]\r\nNumber=Temporary\r\nDescription=Temporary\r\nCategory=Temporary\r\nRV=\r\n\r\n[Script]\r\n"
            "EX \"C:\\Winnt\\System32\\Winmsd.exe /s /f\"\r\nLP \"10\"\r\n"
            "GF \"C:\\Winnt\\System32\\term1.txt\" \"\\\\localhost\\rep\\diagnostics\\" + report +
                "\"\r\n");
  EXPECT_TRUE(fs::is_directory(share_ / "diagnostics"));
}

// The report is written as it comes, in parts, by an FTP server that locks
// it meanwhile (the repository's) or by one that takes no lock: either way
// the page waits until the service has ended the script, whose last line
// sends the report (or, without a lock, until the report has stopped
// growing), and shows the whole.
TEST_P(ClientSheetTest, AReportStillComingIsShownOnlyWhole) {
  db().execute(L"UPDATE PARAMTR SET CLINFOTIMEOUT = 30");
  int number = 0;
  for (const bool locked : {true, false}) {
    const std::wstring mac = L"0A000000000" + std::to_wstring(++number);
    CSheetClientProperties* sheet = Open(AddClient(L"term1", mac.c_str(), L"XP"));
    ASSERT_NE(sheet, nullptr);
    fs::path report;
    std::optional<ReportComing> upload;
    QTimer service;
    QObject::connect(&service, &QTimer::timeout, [&] {
      const auto scripts = FilesWithExtension(share_, ".scr");
      if (scripts.empty()) return;
      if (report.empty()) {
        report = share_ / "diagnostics" / fs::path(scripts[0]).stem().concat(".txt");
        upload.emplace(report, locked);
        upload->Write("System Information report for term1\n");
      } else {
        upload->Write("Processor: x86\n");
        upload->End();
        fs::remove(scripts[0]);
      }
    });
    service.start(200);
    EXPECT_EQ(RunDiagnostics(*sheet), L"System Information report for term1\nProcessor: x86\n")
        << (locked ? "locked" : "unlocked");
    EXPECT_FALSE(fs::exists(report));
  }
}

// A report is taken once no writer holds it any more: at once when the
// service has ended the script, and once it has also kept its size for a
// second when the script stays (a service that could not remove it, or a
// report still coming from an FTP server that takes no lock). A report
// still locked after the script has gone is one the service gave up
// waiting for. A report the wait did not take is removed when the wait
// ends: nothing is left in the reports' folder.
TEST_P(ClientSheetTest, AReportIsTakenOnlyOnceTheScriptHasEndedAndNoWriterHoldsIt) {
  db().execute(L"UPDATE PARAMTR SET CLINFOTIMEOUT = 3");
  const std::wstring notRetrieved = L"Tolmira could not retrieve the client configuration file.";
  const struct {
    const char* name;
    std::string report;
    bool stillWritten;
    bool stillGrowing;
    bool scriptRemoved;
    std::wstring shown;
  } cases[] = {
      {"whole, the script removed", "System Information report for term1\n", false, false, true,
       L"System Information report for term1\n"},
      {"unlocked and no longer growing, the script left", "System Information", false, false, false,
       L"System Information"},
      {"unlocked and still growing, the script left", "System Information", false, true, false, notRetrieved},
      {"still written, the script left", "System Information", true, false, false, notRetrieved},
      {"still written, the script removed", "System Information", true, false, true, notRetrieved},
      {"empty, the script left", "", false, false, false, L""},
      {"empty, the script removed", "", false, false, true, L""},
  };
  int number = 0;
  for (const auto& c : cases) {
    const std::wstring mac = L"0A000000000" + std::to_wstring(++number);
    CSheetClientProperties* sheet = Open(AddClient(L"term1", mac.c_str(), L"XP"));
    ASSERT_NE(sheet, nullptr) << c.name;
    std::optional<ReportComing> upload;
    QTimer service;
    QObject::connect(&service, &QTimer::timeout, [&] {
      if (upload && c.stillGrowing) upload->Write(".");
      const auto scripts = FilesWithExtension(share_, ".scr");
      if (scripts.empty() || upload) return;
      upload.emplace(share_ / "diagnostics" / fs::path(scripts[0]).stem().concat(".txt"), c.stillWritten);
      upload->Write(c.report);
      if (!c.stillWritten && !c.stillGrowing) upload->End();
      if (c.scriptRemoved) fs::remove(scripts[0]);
    });
    service.start(100);
    RunDiagnostics(*sheet);
    const auto* shown = sheet->findChild<QPlainTextEdit*>("diagnostics");
    ASSERT_NE(shown, nullptr) << c.name;
    EXPECT_EQ(shown->toPlainText().toStdWString(), c.shown) << c.name;
    EXPECT_TRUE(fs::is_empty(share_ / "diagnostics")) << c.name;
    upload.reset();
    for (const fs::path& script : FilesWithExtension(share_, ".scr")) fs::remove(script);
  }
}

TEST_P(ClientSheetTest, NothingBackWithinTheShortestWait) {
  db().execute(L"UPDATE PARAMTR SET CLINFOTIMEOUT = 3");
  CSheetClientProperties* sheet = Open(AddClient(L"term1", L"0A0000000001", L"NT"));
  ASSERT_NE(sheet, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunDiagnostics(*sheet), L"Tolmira could not retrieve the client configuration file.");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::seconds(5));
  EXPECT_LT(waited, std::chrono::seconds(9));
  // The script stays for the service, which deletes it once it has run it.
  EXPECT_EQ(FilesWithExtension(share_, ".scr").size(), 1u);
}

TEST_P(ClientSheetTest, ClosingTheSheetDuringTheWaitEndsTheWorkAndRemovesTheScript) {
  db().execute(L"UPDATE PARAMTR SET CLINFOTIMEOUT = 30");
  CSheetClientProperties* sheet = Open(AddClient(L"term1", L"0A0000000001", L"XP"));
  ASSERT_NE(sheet, nullptr);
  std::vector<std::wstring> countdown;
  QTimer watch;
  QPointer<CSheetClientProperties> guard = sheet;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (guard == nullptr) return;
    auto* page = dynamic_cast<quillane::CPageClientProperties4*>(guard->Page(3));
    if (countdown.empty() || countdown.back() != page->Text()) countdown.push_back(page->Text());
    if (page->Text().starts_with(L"Timeout value has reached 7")) guard->reject();
  });
  watch.start(100);
  RunDiagnostics(*sheet);
  watch.stop();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(guard, nullptr);
  EXPECT_TRUE(scope_->ClientSheets().empty());
  EXPECT_TRUE(FilesWithExtension(share_, ".scr").empty());
  ASSERT_GE(countdown.size(), 3u);
  EXPECT_EQ(countdown[1], L"Timeout value has reached 6 of 30 seconds");
  EXPECT_EQ(countdown[2], L"Timeout value has reached 7 of 30 seconds");
}

TEST(ClientDiagnostics, TheWaitFollowsTheClientInfoTimeout) {
  EXPECT_EQ(quillane::DiagnosticsWaitSteps(3), 50);
  EXPECT_EQ(quillane::DiagnosticsWaitSteps(5), 50);
  EXPECT_EQ(quillane::DiagnosticsWaitSteps(6), 60);
  EXPECT_EQ(quillane::DiagnosticsWaitSteps(30), 300);
}

TOLMIRA_DB_TEST_SUITE(ClientSheetTest);

}  // namespace
