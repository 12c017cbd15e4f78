// Import passes against a real database on both engines: the poll settings,
// the presence and script checks, the hand-over with the script pause, and
// the import itself.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/odbc/statement/statement.h"
#include "platform/text/text.h"
#include "platform/sync/event.h"
#include "testing/db/table_text.h"
#include "testing/db/vosk_db_test.h"
#include "services/importer/FileImporter.h"
#include "services/importer/tests/importer_log.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;

// Runs FileImporter passes against the test database. Each test uses a MASTER repository whose
// SWREPS path C:\repo is built under the temporary root's drives/c folder, with an empty import
// directory at the start. A pass is expected to open the input files, verify every script that
// Swpkg.txt names, queue PauseScripts in RTPEND, and wait for client communications to set the
// paused bit in IMPORTFLAG. It then imports and records the run. kAllInputs is the input part of
// the configuration: it names all three kinds and has Swpkg.txt verified as well as imported.
const char* const kAllInputs =
    "[input]\r\nfiles=SWPKG,DEFIMAGE,DEFSWPKG\r\n"
    "[SWPKG]\r\nname=Swpkg.txt\r\naction=import,verify\r\n"
    "[DEFIMAGE]\r\nname=Defimage.txt\r\naction=import\r\n"
    "[DEFSWPKG]\r\nname=Defswpkg.txt\r\naction=import\r\n";

// The script files that Swpkg.txt names: folder (the package name) and file.
const std::vector<std::pair<std::string, std::string>> kScripts = {
    {"Base image", "base.tsp"}, {"Gr\u00fc\u00dfe", "gruesse.tsp"}, {"P1", "p1.tsp"}, {"Viewer", "viewer.tsp"}};

}  // namespace

class FileImporterTest : public VoskDbTest {
 protected:
  // The repository path and the polling bit are set before any FileImporter reads the
  // configuration, because the first read takes the poll settings and paths from the database.
  void SetUp() override {
    VoskDbTest::SetUp();
    if (HasFatalFailure()) return;
    // The importer code's log lines go to m_log, so tests can check for exact texts.
    LogImporterTo(m_log.Handle());
    db().execute(L"UPDATE SWREPS SET SWREPPATH = ? WHERE SWREPNAME = 'MASTER'", {std::wstring(L"C:\\repo")});
    SetImportFlag(kImportPollingOn);
    m_repository = m_root.path() / "drives" / "c" / "repo";
    fs::create_directories(m_repository / "import");
  }

  void SetImportFlag(int flag) { db().execute(L"UPDATE PARAMTR SET IMPORTFLAG = ?", {flag}); }
  // IMPORTFLAG of the first row as text, so a flag is compared as, for example, L"15".
  std::wstring ImportFlag() { return RowsOf(db(), L"SELECT IMPORTFLAG FROM PARAMTR").at(0); }
  // One text row per queued command; the hand-over test expects exactly
  // L"<NULL>|PauseScripts|<NULL>".
  std::vector<std::wstring> Commands() { return RowsOf(db(), L"SELECT CLMACADD, ACTION, ARG1 FROM RTPEND"); }

  // The configuration file: the test database's connection, then `inputs`.
  std::wstring WriteConfig(const std::string& inputs) {
    // The test database's own connection goes into [setup], so the importer works on the rows the
    // test checks; only SQLite and PostgreSQL are written as types.
    const tag_DBINFO record = ConnectionRecord();
    const auto narrow = [](const wchar_t* text) { return tolmira::text::narrow(text); };
    const std::string type = record.type == DBTYPE_SQLITE ? "sqlite" : "postgresql";
    const fs::path file = m_root.path() / "import.ini";
    std::ofstream(file, std::ios::binary) << "[setup]\r\nType=" << type << "\r\nUser=" << narrow(record.user)
                                          << "\r\nPassword=" << narrow(record.password)
                                          << "\r\nPath=" << narrow(record.server) << "\r\n"
                                          << inputs;
    return file.wstring();
  }

  void PutInputFiles() {
    for (const char* name : {"Swpkg.txt", "Defimage.txt", "Defswpkg.txt"}) {
      fs::copy_file(TestDataFile(name), m_repository / "import" / name);
    }
  }

  // Each script is created inside its package folder with a minimal body, so the verify step finds
  // all of them.
  void PutScripts() {
    for (const auto& [folder, script] : kScripts) {
      fs::create_directories(m_repository / fs::u8path(folder));
      std::ofstream(m_repository / fs::u8path(folder) / script) << "[Version]\r\n";
    }
  }

  // Plays the client-communications side of the pause during RunPass:
  // once PauseScripts is queued, `answer` runs.
  int RunPassAnswering(FileImporter& importer, const std::function<void()>& answer) {
    // passOver lets the helper thread end when RunPass returns without queuing a command, for
    // example after a failed check.
    std::atomic<bool> passOver{false};
    // tremick gets its own connection, opened on the test thread, instead of sharing db() with the
    // pass.
    std::thread tremick([&, connection = connect()] {
      while (!passOver && RowsOf(*connection, L"SELECT ACTION FROM RTPEND").empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the database is polled, as the service does
      }
      // answer runs only if a command appeared before the pass ended; it plays the service's reply
      // to PauseScripts.
      if (!passOver) answer();
    });
    const int result = importer.RunPass(m_shutdown);
    passOver = true;
    tremick.join();
    return result;
  }

  tolmira::testing::TempRoot m_root;
  CollectedLog m_log;
  fs::path m_repository;
  // Passed by reference to every FileImporter. The first configuration read that clears the run
  // bits sets it, and later reads then leave IMPORTFLAG alone.
  bool m_cleared = false;
  // The event that each RunPass watches while it waits for the pause; only the shutdown test sets
  // it.
  const tolmira::sync::EventHandle m_shutdown = tolmira::sync::CreateEvent(true, false, L"");
};

// On the first read, IMPORTFLAG 15 is cleared down to 1 and m_cleared turns true.
TEST_P(FileImporterTest, FirstRefreshTakesPollSettingsAndClearsRunBits) {
  db().execute(L"UPDATE PARAMTR SET IMPORTFLAG = 15, IMPTPOLL = 30");
  FileImporter importer(m_cleared);
  ASSERT_TRUE(importer.ReadConfiguration(WriteConfig("")));
  EXPECT_EQ(importer.PollInterval(), 30);
  EXPECT_TRUE(importer.PollingOn());
  // A trailing backslash is added to the repository path, and the import directory is its import
  // subfolder.
  EXPECT_EQ(importer.BaseRepositoryPath(), L"C:\\repo\\");
  EXPECT_EQ(importer.ImportDirectory(), L"C:\\repo\\import\\");
  EXPECT_EQ(ImportFlag(), L"1");
  EXPECT_TRUE(m_cleared);

  // Flag 6 with IMPTPOLL 0 turns polling off and leaves the interval at 0; because m_cleared is
  // already true, the flag is not cleared again.
  db().execute(L"UPDATE PARAMTR SET IMPORTFLAG = 6, IMPTPOLL = 0");
  importer.Refresh();
  EXPECT_FALSE(importer.PollingOn());
  EXPECT_EQ(importer.PollInterval(), 0);
  EXPECT_EQ(ImportFlag(), L"6") << "only the first read of the process clears bits";
}

TEST_P(FileImporterTest, PassPausesScriptsThenImportsAndRecordsTheRun) {
  PutInputFiles();
  PutScripts();
  FileImporter importer(m_cleared);
  ASSERT_TRUE(importer.ReadConfiguration(WriteConfig(kAllInputs)));
  // The answer sets the paused bit as client communications would. After the import the flag reads
  // 15, which records the run.
  EXPECT_EQ(RunPassAnswering(importer, [this] { SetImportFlag(kImportPollingOn | kImportScriptsPaused); }), 0);
  EXPECT_EQ(Commands(), std::vector<std::wstring>{L"<NULL>|PauseScripts|<NULL>"});
  EXPECT_EQ(ImportFlag(), L"15");
  // Defswpkg.txt yields these three rows, and SWPKGS gets four rows, as many as the scripts in
  // kScripts.
  EXPECT_EQ(RowsOf(db(), L"SELECT DEFIMGNUM, SWPKGNAME, SEQUENCE FROM DEFSWPKG ORDER BY DEFIMGNUM, SWPKGNAME"),
            (std::vector<std::wstring>{L"2|P1|1", L"2|Viewer|2", L"3|P1|1"}));
  EXPECT_EQ(RowsOf(db(), L"SELECT COUNT(*) FROM SWPKGS").at(0), L"4");
  for (const char* line : {"Swpkg.txt opened for use", "Defswpkg.txt opened for use", "initiating import procedure",
                           "verifying script file existance", "C:\\repo\\Viewer\\viewer.tsp found"}) {
    EXPECT_TRUE(m_log.Contains(line)) << line;
  }
}

// The verify step keeps checking after a missing script: p1.tsp is still logged as found. Nothing
// is queued, the flag stays 1 and no rows are imported.
TEST_P(FileImporterTest, MissingScriptStopsThePassBeforeThePause) {
  PutInputFiles();
  PutScripts();
  fs::remove(m_repository / "Viewer" / "viewer.tsp");
  FileImporter importer(m_cleared);
  ASSERT_TRUE(importer.ReadConfiguration(WriteConfig(kAllInputs)));
  EXPECT_EQ(importer.RunPass(m_shutdown), 0);
  EXPECT_TRUE(m_log.Contains("C:\\repo\\Viewer\\viewer.tsp not found"));
  EXPECT_TRUE(m_log.Contains("C:\\repo\\P1\\p1.tsp found"));
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(ImportFlag(), L"1");
  EXPECT_TRUE(RowsOf(db(), L"SELECT * FROM DEFSWPKG").empty());
}

TEST_P(FileImporterTest, ScriptNamesLeadingOutOfTheRepositoryCountAsMissing) {
  PutInputFiles();
  PutScripts();
  // The added Swpkg.txt line names the folder "..", and secret.tsp really exists where
  // C:\repo\..\secret.tsp points. It is still logged as not found, and no pause is queued.
  std::ofstream(m_repository / "import" / "Swpkg.txt", std::ios::app) << "..,Apps,1,Text,secret.tsp,NT,1,Full,\r\n";
  fs::create_directories(m_root.path() / "drives" / "c");
  std::ofstream(m_root.path() / "drives" / "c" / "secret.tsp") << "x";
  FileImporter importer(m_cleared);
  ASSERT_TRUE(importer.ReadConfiguration(WriteConfig(kAllInputs)));
  EXPECT_EQ(importer.RunPass(m_shutdown), 0);
  EXPECT_TRUE(m_log.Contains("C:\\repo\\..\\secret.tsp not found"));
  EXPECT_TRUE(Commands().empty());
}

TEST_P(FileImporterTest, PassStopsAtTheFirstMissingFileInKindOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"Defimage.txt", "error opening Defimage.txt"},
      {"Defswpkg.txt", "error opening Defswpkg.txt"},
      {"Swpkg.txt", "error opening Swpkg.txt"},
  };
  for (const auto& [missing, message] : cases) {
    // Each round starts from a fresh import directory with one file removed. The pass returns 0,
    // logs that file's open error and never reaches the import.
    fs::remove_all(m_repository / "import");
    fs::create_directories(m_repository / "import");
    PutInputFiles();
    fs::remove(m_repository / "import" / missing);
    FileImporter importer(m_cleared);
    ASSERT_TRUE(importer.ReadConfiguration(WriteConfig(kAllInputs)));
    EXPECT_EQ(importer.RunPass(m_shutdown), 0);
    EXPECT_TRUE(m_log.Contains(message)) << missing;
    EXPECT_FALSE(m_log.Contains("initiating import procedure")) << missing;
  }
  EXPECT_TRUE(Commands().empty());
}

TEST_P(FileImporterTest, WithoutInputSectionsAPassPausesAndRecordsARunWithoutImport) {
  SetImportFlag(kImportPollingOn | kImportScriptsPaused);
  FileImporter importer(m_cleared);
  ASSERT_TRUE(importer.ReadConfiguration(WriteConfig("")));
  // The first read cleared the run bits, so the paused bit is set again. With the bit already set
  // the pass returns without an answer, queues one command and records a run that imports nothing.
  SetImportFlag(kImportPollingOn | kImportScriptsPaused);  // as client communications left it
  EXPECT_EQ(importer.RunPass(m_shutdown), 0);
  EXPECT_EQ(Commands().size(), 1U);
  EXPECT_EQ(ImportFlag(), L"15");
  EXPECT_EQ(RowsOf(db(), L"SELECT COUNT(*) FROM SWPKGS").at(0), L"0");
}

TEST_P(FileImporterTest, ShutdownEndsTheWaitForThePause) {
  PutInputFiles();
  PutScripts();
  FileImporter importer(m_cleared);
  ASSERT_TRUE(importer.ReadConfiguration(WriteConfig(kAllInputs)));
  // Setting the shutdown event while the pass waits for the pause ends it with -1. The command
  // stays queued and the flag stays 1.
  EXPECT_EQ(RunPassAnswering(importer, [this] { m_shutdown->set(); }), -1);
  EXPECT_EQ(Commands().size(), 1U);
  EXPECT_EQ(ImportFlag(), L"1") << "no run is recorded";
}

TEST_P(FileImporterTest, FailedImportIsLogged) {
  PutInputFiles();
  fs::remove(m_repository / "import" / "Defswpkg.txt");
  // A folder named Defswpkg.txt makes the import fail; ImportFiles still returns 0 and logs the
  // error.
  fs::create_directories(m_repository / "import" / "Defswpkg.txt");  // a folder: no file to read
  FileImporter importer(m_cleared);
  ASSERT_TRUE(importer.ReadConfiguration(WriteConfig(kAllInputs)));
  EXPECT_EQ(importer.ImportFiles(), 0);
  EXPECT_TRUE(m_log.Contains("error importing SW packages"));
}

// Instantiates every test above once per database engine.
TOLMIRA_DB_TEST_SUITE(FileImporterTest);
