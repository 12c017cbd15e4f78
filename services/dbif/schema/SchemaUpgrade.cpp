// The upgrade steps of dbupgrade.ini. The file's sections form a chain:
//
//   [version]      NEXTVERSION   the version that the step from this one reaches
//   [next version] ACTION1, ...  action sections, run in number order
//                  COMPATIBLE    the COMPATIBLE value of the step's VERSION row
//   [action]       SUBACTION1, ...  sub-action sections, run in number order
//   [sub-action]   SQLITE_SQL, POSTGRESQL_SQL (or the keys of the other
//                  database kinds), else SQL: the statement; LOG (1 = write an
//                  audit row) with LOGDESC_SUCCESS and LOGDESC_FAIL; SELECT
//                  (1 = the statement is a test) and CONTINUE.
//
// Each statement commits on its own. A step that fails leaves its statements
// before the failure in place and writes no VERSION row, so the next start
// repeats it from its beginning.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/odbc/statement/value_text.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "services/common/service_log.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/schema/SchemaVersion.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/schema/UpgradeFile.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::format;

// The longest values of the file: version names, SELECT and CONTINUE; the
// other values. A longer value refuses the upgrade rather than run cut.
constexpr std::size_t kNameChars = 255;
constexpr std::size_t kTextChars = 1199;

constexpr const wchar_t* kUpgradeUser = L"Tolmira Service";

// What follows a sub-action.
enum class Next { SubAction, Action, Fail };

// The rules of SELECT and CONTINUE. A test statement (SELECT 1, which needs
// CONTINUE) decides whether the rest of its action runs: with CONTINUE 0 the
// rest runs when the test fails, with CONTINUE 1 when it succeeds. An
// ordinary statement that fails stops the upgrade unless CONTINUE is 1.
Next AfterSubAction(bool test, bool succeeded, std::optional<int> continueValue) {
  if (test) {
    if (succeeded) return continueValue == 0 ? Next::Action : Next::SubAction;
    return continueValue == 1 ? Next::Action : Next::SubAction;
  }
  return succeeded || continueValue == 1 ? Next::SubAction : Next::Fail;
}

// The statement's key for the kind of database; SQL serves the others and
// any kind whose own key is missing.
std::optional<std::wstring_view> StatementKey(DBTYPE type) {
  switch (type) {
    case DBTYPE_ACCESS: return L"ACCESS_SQL";
    case DBTYPE_SQLSERVER: return L"SQLSERVER_SQL";
    case DBTYPE_SYBASE: return L"SYBASE_SQL";
    case DBTYPE_SQLITE: return L"SQLITE_SQL";
    case DBTYPE_POSTGRESQL: return L"POSTGRESQL_SQL";
    default: return std::nullopt;
  }
}

class CSchemaUpgrade {
 public:
  CSchemaUpgrade(long handle, CNTDatabase& database, const std::filesystem::path& file, std::wstring_view software)
      : m_manager(DBManager()), m_handle(handle), m_database(database), m_file(file), m_software(software) {}

  int Run(std::wstring current, const std::wstring& target);

 private:
  enum class Lookup { Found, Missing, Refused };

  // Every failure leaves its text as the last error.
  Lookup Optional(std::wstring_view section, std::wstring_view key, std::size_t limit, std::wstring& value);
  std::optional<std::wstring> Required(std::wstring_view section, std::wstring_view key, std::size_t limit,
                                       const wchar_t* missing);
  std::optional<std::wstring> NextVersion(const std::wstring& current, const std::wstring& target);
  bool RunStep(const std::wstring& version);
  bool RunAction(const std::wstring& section);
  Next RunSubAction(const std::wstring& section);
  bool InsertVersionRow(const std::wstring& current, const std::wstring& next, std::int32_t compatible);
  void WriteAudit(std::wstring_view action);

  CDBManager& m_manager;
  long m_handle;
  CNTDatabase& m_database;
  CUpgradeFile m_file;
  std::wstring m_software;
  int m_statementsRun = 0;
};

CSchemaUpgrade::Lookup CSchemaUpgrade::Optional(std::wstring_view section, std::wstring_view key, std::size_t limit,
                                                std::wstring& value) {
  std::optional<std::wstring> read = m_file.Read(section, key);
  if (!read) return Lookup::Missing;
  if (read->size() > limit) {
    m_manager.SetLastError(format(L"The value of %s in [%s] of the upgrade file is longer than %d characters", key,
                                  section, limit));
    return Lookup::Refused;
  }
  value = std::move(*read);
  return Lookup::Found;
}

std::optional<std::wstring> CSchemaUpgrade::Required(std::wstring_view section, std::wstring_view key,
                                                     std::size_t limit, const wchar_t* missing) {
  std::wstring value;
  const Lookup lookup = Optional(section, key, limit, value);
  if (lookup == Lookup::Found) return value;
  if (lookup == Lookup::Missing) m_manager.SetLastError(missing);
  return std::nullopt;
}

// The version after the current one. Each step must move towards the
// target without passing it, so a chain that runs in a circle or beyond the
// target is refused before any of its statements runs.
std::optional<std::wstring> CSchemaUpgrade::NextVersion(const std::wstring& current, const std::wstring& target) {
  std::optional<std::wstring> next = Required(current, L"NEXTVERSION", kNameChars, L"Fail to get info from ini file.");
  if (!next) return std::nullopt;
  const std::optional<double> number = SchemaVersionNumber(*next);
  if (!number || *number <= SchemaVersionNumber(current).value_or(0) ||
      *number > SchemaVersionNumber(target).value_or(0)) {
    m_manager.SetLastError(format(
        L"The upgrade file leads from version %s to version %s, which is no step towards version %s", current,
        *next, target));
    return std::nullopt;
  }
  return next;
}

int CSchemaUpgrade::Run(std::wstring current, const std::wstring& target) {
  if (const std::wstring refusal = m_file.Refusal(); !refusal.empty()) {
    m_manager.SetLastError(refusal);
    return 0;
  }
  const auto reached = [&] { return SchemaVersionNumber(current) == SchemaVersionNumber(target); };
  if (reached()) {
    m_manager.SetLastError(format(L"The database has version %s already", target));
    return 0;
  }
  while (!reached()) {
    const std::optional<std::wstring> next = NextVersion(current, target);
    if (!next) return 0;
    const std::optional<std::wstring> compatibleText =
        Required(*next, L"COMPATIBLE", kTextChars, L"Fail to get COMPATIBLE info from ini file");
    if (!compatibleText) return 0;
    const std::optional<std::int64_t> compatible = tolmira::odbc::parse_int64(*compatibleText);
    if (!compatible || *compatible != static_cast<std::int32_t>(*compatible)) {
      m_manager.SetLastError(format(L"The COMPATIBLE value '%s' of [%s] in the upgrade file is not a number",
                                    *compatibleText, *next));
      return 0;
    }
    if (!RunStep(*next)) {
      // The reason goes to the log; the caller sees the step's failure.
      LogMessage(LogLevel::activity, L"Upgrade from version %s to version %s failed: %s", current, *next,
                 m_manager.GetLastError());
      m_manager.SetLastError(L"Fail to upgrade database");
      return 0;
    }
    if (!InsertVersionRow(current, *next, static_cast<std::int32_t>(*compatible))) return 0;
    current = *next;
  }
  return 1;
}

// The actions of a step. Until the first statement of the whole upgrade
// has run, an empty list of actions (or of sub-actions) fails it; a later
// step may have none.
bool CSchemaUpgrade::RunStep(const std::wstring& version) {
  for (int n = 1;; ++n) {
    std::wstring action;
    const Lookup lookup = Optional(version, format(L"ACTION%d", n), kTextChars, action);
    if (lookup == Lookup::Refused) return false;
    if (lookup == Lookup::Missing) break;
    if (!RunAction(action)) return false;
  }
  if (m_statementsRun > 0) return true;
  m_manager.SetLastError(format(L"Version %s of the upgrade file has no statement to run", version));
  return false;
}

bool CSchemaUpgrade::RunAction(const std::wstring& section) {
  for (int n = 1;; ++n) {
    std::wstring subAction;
    const Lookup lookup = Optional(section, format(L"SUBACTION%d", n), kTextChars, subAction);
    if (lookup == Lookup::Refused) return false;
    if (lookup == Lookup::Missing) break;
    const Next next = RunSubAction(subAction);
    if (next == Next::Fail) return false;
    if (next == Next::Action) return true;
  }
  if (m_statementsRun > 0) return true;
  m_manager.SetLastError(format(L"Action %s of the upgrade file has no statement to run", section));
  return false;
}

// Every key that the sub-action needs is read before its statement runs, so
// that an incomplete sub-action changes nothing.
Next CSchemaUpgrade::RunSubAction(const std::wstring& section) {
  std::wstring statement;
  const std::optional<std::wstring_view> ownKey = StatementKey(m_database.GetDatabaseType());
  const Lookup own = ownKey ? Optional(section, *ownKey, kTextChars, statement) : Lookup::Missing;
  if (own == Lookup::Refused) return Next::Fail;
  if (own == Lookup::Missing) {
    std::optional<std::wstring> common =
        Required(section, L"SQL", kTextChars, L"Fail to get SQL statement from ini file.");
    if (!common) return Next::Fail;
    statement = std::move(*common);
  }
  const std::optional<std::wstring> log =
      Required(section, L"LOG", kTextChars, L"Fail to get LOG option from ini file.");
  if (!log) return Next::Fail;
  const std::optional<std::wstring> select =
      Required(section, L"SELECT", kNameChars, L"Fail to get SELECT info from ini file.");
  if (!select) return Next::Fail;
  std::wstring continueText;
  const Lookup continueLookup = Optional(section, L"CONTINUE", kNameChars, continueText);
  if (continueLookup == Lookup::Refused) return Next::Fail;
  const bool test = NumberFromText(*select) == 1;
  if (test && continueLookup == Lookup::Missing) {
    m_manager.SetLastError(L"Fail to get CONTINUE info from ini file for SELECT statement.");
    return Next::Fail;
  }

  ++m_statementsRun;
  const bool succeeded = m_manager.ExecSQL(m_database, CNTStatement(statement)) == 1;
  if (NumberFromText(*log) == 1) {
    const std::optional<std::wstring> description =
        Required(section, succeeded ? L"LOGDESC_SUCCESS" : L"LOGDESC_FAIL", kTextChars,
                 L"Fail to get log action description from ini file.");
    if (!description) return Next::Fail;
    WriteAudit(*description);
  }
  return AfterSubAction(test, succeeded,
                        continueLookup == Lookup::Found ? std::optional<int>(NumberFromText(continueText))
                                                        : std::nullopt);
}

// CONVERTIME is the local time of the insert.
bool CSchemaUpgrade::InsertVersionRow(const std::wstring& current, const std::wstring& next,
                                      std::int32_t compatible) {
  const bool inserted =
      m_manager.ExecSQL(m_database,
                        CNTStatement(L"Insert into VERSION (VERSION, COMPATIBLE, CONVERTIME, SWVERSION) "
                                     L"Values (?, ?, ?, ?)",
                                     {SqlValue(next), SqlValue(compatible),
                                      SqlValue(tolmira::time::DateTime::now().to_sql()), SqlValue(m_software)})) == 1;
  WriteAudit(format(inserted ? L"Insert a new row into VERSION table. Successfully upgrade database from version %s "
                               L"to version %s"
                             : L"Fail to insert a row into VERSION table. Fail to upgrade database from version %s "
                               L"to version %s",
                    current, next));
  return inserted;
}

// An audit row that cannot be written is ignored: it leaves the last error
// as it was.
void CSchemaUpgrade::WriteAudit(std::wstring_view action) {
  tag_LOGINFO entry;
  InitLogInfo(&entry);
  tolmira::text::copy_bounded(entry.USERID, std::wstring_view(kUpgradeUser));
  tolmira::text::copy_bounded(entry.ACTION, action);
  const std::wstring kept = m_manager.GetLastError();
  DB_SetLog(m_handle, &entry);
  m_manager.SetLastError(kept);
}

}  // namespace

int UpgradeDatabase(long handle, CNTDatabase& database, const std::wstring& from, const std::wstring& to,
                    std::wstring_view softwareVersion, const std::filesystem::path& upgradeFile) {
  return CSchemaUpgrade(handle, database, upgradeFile, softwareVersion).Run(from, to);
}
