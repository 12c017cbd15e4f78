#pragma once
// A statement part built from terms such as "column = ?", each with the
// values of its markers, joined by a separator (" and ", ", ", " Or ").
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/odbc/statement/value.h"

class SqlTerms {
 public:
  explicit SqlTerms(std::wstring_view separator) : separator_(separator) {}

  // A term with one `?` marker and its value.
  void Add(std::wstring_view term, tolmira::odbc::Value value) {
    Add(term);
    parameters_.push_back(std::move(value));
  }
  // A term with any number of markers, and their values in order.
  void Add(std::wstring_view term, const std::vector<tolmira::odbc::Value>& values) {
    Add(term);
    parameters_.insert(parameters_.end(), values.begin(), values.end());
  }
  // A term without markers.
  void Add(std::wstring_view term) {
    if (!text_.empty()) text_ += separator_;
    text_ += term;
  }

  bool empty() const { return text_.empty(); }
  const std::wstring& text() const { return text_; }
  const std::vector<tolmira::odbc::Value>& parameters() const { return parameters_; }

 private:
  std::wstring separator_;
  std::wstring text_;
  std::vector<tolmira::odbc::Value> parameters_;
};

// The values of `first`'s markers followed by those of `second`'s.
inline std::vector<tolmira::odbc::Value> JoinedParameters(const SqlTerms& first, const SqlTerms& second) {
  std::vector<tolmira::odbc::Value> parameters = first.parameters();
  parameters.insert(parameters.end(), second.parameters().begin(), second.parameters().end());
  return parameters;
}
