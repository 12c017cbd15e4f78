#pragma once
// One pass of the importer at a time: its configuration file, the poll
// settings it reads from the run-time parameters, the presence and script
// checks of the input files, the script pause and the import itself.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/sync/event.h"
#include "services/dbif/VoskRecords.h"

// The kind of an input section, from its name.
enum InputKind : int {
  INPUT_OTHER = -1,
  INPUT_DEFIMAGE = 0,  // default images
  INPUT_DEFSWPKG = 1,  // default packages
  INPUT_SWPKG = 2,     // software packages
};

inline constexpr std::uint32_t kImportActionImport = 0x1;
inline constexpr std::uint32_t kImportActionVerify = 0x2;

// IMPORTFLAG bits.
inline constexpr std::int32_t kImportPollingOn = 0x1;
inline constexpr std::int32_t kImportScriptsPaused = 0x2;
inline constexpr std::int32_t kImportRunFinished = 0x4;
inline constexpr std::int32_t kImportRunSucceeded = 0x8;

struct ImportEntry {
  std::wstring fileName;
  std::uint32_t actions = 0;
  InputKind kind = INPUT_OTHER;
};

// The importer's configuration path (1 to 259 characters; a longer or empty
// one is not stored).
void SetConfigPath(std::wstring_view path);
// The stored path; empty when none.
std::wstring GetConfigPath();

class FileImporter {
 public:
  // `parametersCleared` is the process-wide flag of the first parameter
  // read (see Refresh).
  explicit FileImporter(bool& parametersCleared = ProcessParametersCleared());
  ~FileImporter();
  FileImporter(const FileImporter&) = delete;
  FileImporter& operator=(const FileImporter&) = delete;

  // Stores the path and reads the connection settings and the input
  // entries from it, then refreshes. A path that cannot be stored leaves
  // every setting at its default. True unless memory ran out.
  bool ReadConfiguration(std::wstring_view path);

  // Takes the import directory, poll interval and polling flag from the
  // run-time parameters. The first successful read of the process keeps
  // only the polling bit of IMPORTFLAG and writes the parameters back.
  void Refresh();

  // Checks the input files and the script files, pauses the scripts and
  // imports. 0, or -1 when `shutdown` cut the pass short or the pause
  // failed.
  int RunPass(const tolmira::sync::EventHandle& shutdown);

  // Queues PauseScripts and waits until IMPORTFLAG says the scripts are
  // paused; false on a database failure or when `shutdown` is set.
  bool RequestScriptPause(const tolmira::sync::EventHandle& shutdown);

  // Hands the three files flagged for import to DB_ImportFiles; always 0.
  int ImportFiles();

  // Marks the run finished in IMPORTFLAG, with or without success.
  void RecordImport(bool succeeded);

  std::int32_t PollInterval() const { return m_pollInterval; }
  bool PollingOn() const { return m_pollingOn; }
  const std::wstring& ImportDirectory() const { return m_importDirectory; }
  const std::wstring& BaseRepositoryPath() const { return m_basePath; }
  DBTYPE DatabaseType() const { return m_databaseType; }
  const std::map<int, ImportEntry>& Entries() const { return m_entries; }

  static bool& ProcessParametersCleared();

 private:
  bool OpenDatabase();
  void CloseDatabase();
  bool FilesPresent();
  bool ScriptsFound();
  bool ScriptsOfEntryFound(const ImportEntry& entry);

  bool& m_parametersCleared;
  std::map<int, ImportEntry> m_entries;
  std::int32_t m_pollInterval = 10;
  bool m_pollingOn = true;
  std::wstring m_importDirectory;
  std::wstring m_basePath;
  DBTYPE m_databaseType = DBTYPE_UNKNOWN;
  std::wstring m_user;
  std::wstring m_password;
  std::wstring m_server;
  long m_database = 0;
};
