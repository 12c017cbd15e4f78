/*
 * Rebuilds the parameter text piece by piece, writing asterisks in place of a non-empty fourth
 * parameter of SF and GF. Empty pieces and delimiters are kept, so the positions still line up.
 */
#include "mgmt/commands/handlers/CommandTrace.h"

#include "mgmt/commands/handlers/CommandParameters.h"

namespace {
constexpr std::size_t kPasswordPosition = 4;
constexpr std::string_view kHiddenPassword = "********";
}  // namespace

std::string TracedParameters(std::string_view code, std::string_view delimiter, std::string_view params) {
  // An empty delimiter would be found at the same position every time and never advance, so the
  // text is returned as it was given.
  if (!(SameWord(code, "SF") || SameWord(code, "GF")) || delimiter.empty()) return std::string(params);
  std::string traced;
  std::size_t begin = 0;
  for (std::size_t position = 1;; ++position) {
    const std::size_t end = params.find(delimiter, begin);
    const std::string_view parameter = params.substr(begin, end == std::string_view::npos ? end : end - begin);
    traced += position == kPasswordPosition && !parameter.empty() ? kHiddenPassword : parameter;
    if (end == std::string_view::npos) return traced;
    traced += delimiter;
    begin = end + delimiter.size();
  }
}
