#include "platform/odbc/error.h"

#include "platform/text/text.h"

namespace tolmira::odbc {
namespace {

std::wstring join_messages(const std::vector<Diagnostic>& records) {
  std::wstring joined;
  for (const Diagnostic& record : records) {
    if (!joined.empty()) joined += L'\n';
    joined += record.message;
  }
  return joined;
}

std::vector<Diagnostic> at_least_one(std::vector<Diagnostic> records) {
  if (records.empty()) records.push_back({"HY000", 0, L"The driver reported a failure without a diagnostic record"});
  return records;
}

// What a PostgreSQL server says when it refuses a login: "password
// authentication failed for user" (28P01) and the other methods' "...
// authentication failed for user", and "pg_hba.conf" rejections (28000).
// The server words them in its own message language; these are its
// English texts.
constexpr std::wstring_view kPostgresLoginRefusals[] = {L" authentication failed for user ", L" pg_hba.conf "};

}  // namespace

Error::Error(std::string sqlstate, std::wstring message, int native_code)
    : Error(std::vector<Diagnostic>{{std::move(sqlstate), native_code, std::move(message)}}) {}

Error::Error(std::vector<Diagnostic> records, std::string sqlstate)
    : std::runtime_error(""), records_(at_least_one(std::move(records))) {
  sqlstate_ = sqlstate.empty() ? records_.front().sqlstate : std::move(sqlstate);
  message_ = join_messages(records_);
  what_ = "[" + sqlstate_ + "] " + text::narrow(message_);
}

bool Error::connection_lost() const { return sqlstate_.rfind("08", 0) == 0; }

bool Error::login_refused() const {
  if (sqlstate_.rfind("28", 0) == 0) return true;
  for (const std::wstring_view refusal : kPostgresLoginRefusals) {
    if (message_.find(refusal) != std::wstring::npos) return true;
  }
  return false;
}

}  // namespace tolmira::odbc
