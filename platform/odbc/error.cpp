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

}  // namespace tolmira::odbc
