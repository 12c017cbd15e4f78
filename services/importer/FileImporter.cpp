/*
 * Reads an INI-style configuration into database connection settings and a map of input entries
 * keyed by kind, then runs import passes against the database. ReadConfiguration stores the path,
 * fills the settings and entries, and calls Refresh, which takes the repository paths and poll
 * settings from the run-time parameters. A pass checks, in order, that every input file can be
 * read, that scripts named by verify entries exist, and that the scripts paused after a queued
 * PauseScripts command; then it imports and records the outcome in IMPORTFLAG. Each database step
 * opens and closes its own connection. The configuration path is shared process-wide under a
 * mutex.
 */
#include "services/importer/FileImporter.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "platform/fs/files/file_content.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"
#include "services/importer/FieldSplitter.h"

namespace {

using tolmira::sync::EventHandle;
using tolmira::sync::WAIT_OBJECT_0;

// A path longer than this is neither stored nor read.
constexpr std::size_t kMaxConfigPathChars = 259;
constexpr std::size_t kIniValueChars = 4096;
// Longer lines of a verify file are cut into pieces of this length, each handled as a line of its
// own.
constexpr std::size_t kVerifyReadChars = 259;
constexpr DWORD kPauseCheckMs = 31;
// In a verify line the folder is field 0 and the script is field 4, so lines with fewer than five
// fields are skipped.
constexpr int kVerifyFolderField = 0;
constexpr int kVerifyScriptField = 4;

std::mutex g_configPathLock;
std::wstring g_configPath;

struct NamedValue {
  const wchar_t* name;
  int value;
};

// Matched case-insensitively against the setup Type; an unknown type leaves DBTYPE_UNKNOWN.
constexpr NamedValue kDatabaseTypes[] = {
    {L"access", DBTYPE_ACCESS},   {L"mssql", DBTYPE_SQLSERVER}, {L"oracle", DBTYPE_ORACLE},
    {L"sybase", DBTYPE_SYBASE},   {L"sqlite", DBTYPE_SQLITE},   {L"postgresql", DBTYPE_POSTGRESQL},
};

constexpr NamedValue kInputKinds[] = {
    {L"DEFIMAGE", INPUT_DEFIMAGE}, {L"DEFSWPKG", INPUT_DEFSWPKG}, {L"SWPKG", INPUT_SWPKG}};

// The comparison is exact; this works because section names arrive uppercased from the input
// lines. Any other name gives INPUT_OTHER.
InputKind KindOfSection(std::wstring_view section) {
  for (const NamedValue& kind : kInputKinds) {
    if (section == kind.name) return static_cast<InputKind>(kind.value);
  }
  return INPUT_OTHER;
}

// The value is lowercased and split at commas, with no trimming: "Import,Verify" gives 0x3, while
// "import, verify" gives only the import bit.
std::uint32_t ActionFlags(std::wstring_view value) {
  FieldSplitter words(L",");
  words.Split(tolmira::text::to_lower(value));
  std::uint32_t flags = 0;
  for (const std::wstring& word : words.Fields()) {
    if (word == L"import") flags |= kImportActionImport;
    if (word == L"verify") flags |= kImportActionVerify;
  }
  return flags;
}

// The lines of a text file as the importer reads them: pieces of at most
// 259 characters, line ends removed.
std::vector<std::wstring> ReadLines(const std::string& bytes) {
  std::vector<std::wstring> lines;
  FieldSplitter splitter(L"\n");
  splitter.Split(tolmira::text::widen(bytes));
  // For example, a 600-character line gives pieces of 259, 259 and 82 characters. The do-while
  // keeps an empty line as one empty piece. Only a CR at the end of a line is removed.
  for (std::wstring line : splitter.Fields()) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    do {
      lines.push_back(line.substr(0, kVerifyReadChars));
      line.erase(0, std::min(line.size(), kVerifyReadChars));
    } while (!line.empty());
  }
  return lines;
}

// A folder or file name from an input file that would lead out of the
// repository is never looked up.
bool IsSafeName(std::wstring_view name) { return name.find(L"..") == std::wstring_view::npos; }

bool CanRead(const std::wstring& path) { return tolmira::fs::read_file(path).ok(); }

// A null event counts as not signalled; the zero timeout only polls.
bool IsSignalled(const EventHandle& event) { return event && event->wait(0) == WAIT_OBJECT_0; }

}  // namespace

void SetConfigPath(std::wstring_view path) {
  // An empty or over-long path keeps whatever path was stored before.
  if (path.empty() || path.size() > kMaxConfigPathChars) return;
  const std::lock_guard lock(g_configPathLock);
  g_configPath = path;
}

std::wstring GetConfigPath() {
  const std::lock_guard lock(g_configPathLock);
  return g_configPath;
}

bool& FileImporter::ProcessParametersCleared() {
  // Shared by every importer built with the default argument, so the parameters are cleared once
  // per process.
  static bool cleared = false;
  return cleared;
}

FileImporter::FileImporter(bool& parametersCleared) : m_parametersCleared(parametersCleared) {}

FileImporter::~FileImporter() { CloseDatabase(); }

bool FileImporter::OpenDatabase() {
  // A connection left open from before is closed first, so only one handle is held at a time.
  CloseDatabase();
  tag_DBINFO info{};
  info.type = m_databaseType;
  tolmira::text::copy_bounded(info.server, std::wstring_view(m_server));
  tolmira::text::copy_bounded(info.user, std::wstring_view(m_user));
  tolmira::text::copy_bounded(info.password, std::wstring_view(m_password));
  m_database = DB_OpenDatabase(&info);
  return m_database != 0;
}

void FileImporter::CloseDatabase() {
  if (m_database == 0) return;
  DB_CloseDatabase(m_database);
  m_database = 0;
}

bool FileImporter::ReadConfiguration(std::wstring_view path) {
  try {
    // The path is neither stored nor read, Refresh is not called, and every setting keeps its
    // default.
    if (path.empty() || path.size() > kMaxConfigPathChars) return true;
    SetConfigPath(path);
    const std::wstring file(path);
    const std::wstring type = tolmira::profile::read_string(file, L"setup", L"Type", L"", kIniValueChars);
    for (const NamedValue& known : kDatabaseTypes) {
      if (tolmira::text::iequals(type, known.name)) m_databaseType = static_cast<DBTYPE>(known.value);
    }
    m_user = tolmira::profile::read_string(file, L"setup", L"User", L"", kIniValueChars);
    m_password = tolmira::profile::read_string(file, L"setup", L"Password", L"", kIniValueChars);
    m_server = tolmira::profile::read_string(file, L"setup", L"Path", L"", kIniValueChars);

    std::wstring sectionList;
    // Each line of the input section is uppercased and split at "=", and its second field is added
    // to a comma list. For example, "A=SWPKG" and "B=DEFIMAGE,DEFSWPKG" give
    // "SWPKG,DEFIMAGE,DEFSWPKG". In "K=X=Y" only X is used.
    for (const std::wstring& line : tolmira::profile::read_section(file, L"input")) {
      FieldSplitter keyAndValue(L"=");
      keyAndValue.Split(tolmira::text::to_upper(line));
      if (keyAndValue.Fields().size() < 2) continue;  // no value to use
      sectionList += (sectionList.empty() ? L"" : L",") + keyAndValue.Fields()[1];
    }
    FieldSplitter sections(L",");
    sections.Split(sectionList);
    for (const std::wstring& section : sections.Fields()) {
      // Empty names, as from ",,", are skipped.
      if (section.empty()) continue;
      ImportEntry entry;
      entry.fileName = tolmira::profile::read_string(file, section, L"name", L"", kIniValueChars);
      entry.actions =
          ActionFlags(tolmira::profile::read_string(file, section, L"action", L"", kIniValueChars));
      entry.kind = KindOfSection(section);
      // emplace never replaces an entry, so a repeated kind keeps its first section. Every unknown
      // section shares the INPUT_OTHER key, so only the first one of them is kept.
      m_entries.emplace(entry.kind, entry);  // the first entry of a kind counts
    }
    Refresh();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void FileImporter::Refresh() {
  // When the database cannot be opened or read, the earlier paths and poll settings stay as they
  // were.
  if (!OpenDatabase()) return;
  tag_PARAMETERINFO parameters{};
  if (DB_GetParameter(m_database, &parameters) == 0) {
    CloseDatabase();
    return;
  }
  m_basePath = tolmira::text::field_view(parameters.SWREPPATH);
  // A trailing backslash is ensured: "C:\repo" becomes "C:\repo\", and the import directory
  // becomes "C:\repo\import\".
  if (m_basePath.empty() || m_basePath.back() != L'\\') m_basePath += L'\\';
  m_importDirectory = m_basePath + L"import\\";
  m_pollInterval = parameters.IMPTPOLL;
  m_pollingOn = (parameters.IMPORTFLAG & kImportPollingOn) != 0;
  if (!m_parametersCleared) {
    // Only the polling bit is kept, clearing the paused, finished and succeeded bits; for example,
    // 0xF becomes 0x1.
    parameters.IMPORTFLAG &= kImportPollingOn;
    DB_SetParameter(m_database, &parameters);
    m_parametersCleared = true;
  }
  CloseDatabase();
}

bool FileImporter::FilesPresent() {
  for (const auto& [kind, entry] : m_entries) {
    // The check stops at the first file that cannot be read; with no entries it returns true.
    if (!CanRead(m_importDirectory + entry.fileName)) {
      LogMessage(LogLevel::debug, L"error opening %s", entry.fileName);
      return false;
    }
    LogMessage(LogLevel::debug, L"%s opened for use", entry.fileName);
  }
  return true;
}

bool FileImporter::ScriptsOfEntryFound(const ImportEntry& entry) {
  LogMessage(LogLevel::debug, L"verifying script file existance");
  const tolmira::fs::Result<std::string> content = tolmira::fs::read_file(m_importDirectory + entry.fileName);
  bool allFound = true;
  for (const std::wstring& line : ReadLines(content.value())) {
    FieldSplitter fields(L",");
    fields.Split(line);
    if (fields.Fields().size() <= kVerifyScriptField) continue;  // names no script
    const std::wstring& folder = fields.Fields()[kVerifyFolderField];
    const std::wstring& script = fields.Fields()[kVerifyScriptField];
    // For example, base "C:\repo\", folder "pkgs" and script "run.cmd" give
    // "C:\repo\pkgs\run.cmd". Every line is checked, so each missing script is logged, not only
    // the first.
    const std::wstring path = m_basePath + folder + L"\\" + script;
    if (IsSafeName(folder) && IsSafeName(script) && CanRead(path)) {
      LogMessage(LogLevel::debug, L"%s found", path);
    } else {
      LogMessage(LogLevel::warning, L"%s not found", path);
      allFound = false;
    }
  }
  return allFound;
}

bool FileImporter::ScriptsFound() {
  bool allFound = true;
  for (const auto& [kind, entry] : m_entries) {
    // Entries without the verify action are not checked.
    if ((entry.actions & kImportActionVerify) != 0 && !ScriptsOfEntryFound(entry)) allFound = false;
  }
  return allFound;
}

int FileImporter::RunPass(const EventHandle& shutdown) {
  const bool present = FilesPresent();
  // The shutdown event is tested after each longer step, so a stop does not wait for the rest of
  // the pass.
  if (IsSignalled(shutdown)) return -1;
  if (!present) return 0;
  LogMessage(LogLevel::debug, L"initiating import procedure");
  const bool found = ScriptsFound();
  if (IsSignalled(shutdown)) return -1;
  if (!found) return 0;
  if (!RequestScriptPause(shutdown)) return -1;
  // ImportFiles as shown returns only 0, so the run is recorded with the succeeded bit set.
  RecordImport(ImportFiles() == 0);
  return 0;
}

bool FileImporter::RequestScriptPause(const EventHandle& shutdown) {
  if (!OpenDatabase()) {
    LogMessage(LogLevel::activity, L"error opening database");
    return false;
  }
  tag_RTPENDINFO command{};
  tolmira::text::copy_bounded(command.ACTION, std::wstring_view(L"PauseScripts"));
  const bool queued = DB_SetCommand(m_database, &command) != 0;
  if (!queued) LogMessage(LogLevel::activity, L"error updating realtime command 'PauseScripts'");
  CloseDatabase();
  if (!queued) return false;

  // A failed open is retried after the pause interval. The loop ends when the paused bit is seen,
  // when a read fails, or when shutdown is signalled.
  for (;;) {
    if (OpenDatabase()) {
      tag_PARAMETERINFO parameters{};
      if (DB_GetParameter(m_database, &parameters) == 0) {
        LogMessage(LogLevel::activity, L"could not read import record from database");
        CloseDatabase();
        return false;
      }
      CloseDatabase();
      if ((parameters.IMPORTFLAG & kImportScriptsPaused) != 0) return true;
    }
    if (shutdown && shutdown->wait(kPauseCheckMs) == WAIT_OBJECT_0) return false;
  }
}

int FileImporter::ImportFiles() {
  if (!OpenDatabase()) return 0;
  const auto importPath = [this](InputKind kind) -> std::wstring {
    const auto found = m_entries.find(kind);
    // An entry contributes its path only if it exists and has the import action; otherwise the
    // path is empty.
    if (found == m_entries.end() || (found->second.actions & kImportActionImport) == 0) return {};
    return m_importDirectory + found->second.fileName;
  };
  const std::wstring packages = importPath(INPUT_SWPKG);
  const std::wstring images = importPath(INPUT_DEFIMAGE);
  const std::wstring defaults = importPath(INPUT_DEFSWPKG);
  // No import runs unless all three files are flagged; a failed import is only logged.
  if (!packages.empty() && !images.empty() && !defaults.empty() &&
      DB_ImportFiles(m_database, packages.c_str(), images.c_str(), defaults.c_str()) == 0) {
    LogMessage(LogLevel::activity, L"error importing SW packages");
  }
  CloseDatabase();
  return 0;
}

void FileImporter::RecordImport(bool succeeded) {
  if (!OpenDatabase()) return;
  tag_PARAMETERINFO parameters{};
  if (DB_GetParameter(m_database, &parameters) == 0) {
    LogMessage(LogLevel::notice, L"import record missing from database");
  } else {
    // Only the finished and succeeded bits change; the polling and paused bits are kept.
    parameters.IMPORTFLAG |= kImportRunFinished;
    if (succeeded) {
      parameters.IMPORTFLAG |= kImportRunSucceeded;
    } else {
      parameters.IMPORTFLAG &= ~kImportRunSucceeded;
    }
    if (DB_SetParameter(m_database, &parameters) == 0)
      LogMessage(LogLevel::activity, L"could not update the database import record");
  }
  CloseDatabase();
}
