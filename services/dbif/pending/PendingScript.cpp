/*
 * Reads a package script and tests whether its last letter-like bytes form an RB that is not
 * commented out.
 */
#include "services/dbif/pending/PendingScript.h"

#include <string>

#include "platform/fs/files/file_content.h"

namespace {

bool IsLetterLike(char c) { return c >= 'A' && c <= 'z'; }

}  // namespace

bool ScriptEndsWithReboot(std::wstring_view scriptPath) {
  if (scriptPath.empty()) return false;
  const tolmira::fs::Result<std::string> content = tolmira::fs::read_file(tolmira::fs::PathText(scriptPath));
  if (!content) return false;
  const std::string& bytes = *content;
  std::size_t last = bytes.size();
  while (last > 0 && !IsLetterLike(bytes[last - 1])) --last;
  if (last < 2) return false;
  const char r = bytes[last - 2];
  const char b = bytes[last - 1];
  // For "x;RB" the pair is commented out. An RB that begins the file has no byte before it, so it
  // counts.
  const bool commented = last >= 3 && bytes[last - 3] == ';';
  return (r == 'R' || r == 'r') && (b == 'B' || b == 'b') && !commented;
}
