/*
 * Builds a command line from a program and its arguments, splits it back into words, and starts
 * the first word as a new process with posix_spawnp without waiting for it. Only the program word
 * goes through ProgramPath, so a Windows-form path reaches the mapped file system; the other words
 * are only narrowed. The child gets the console's environment, only descriptors 0 to 2 and an
 * empty signal mask. A detached thread waits for the child, so the ended process is reaped while
 * RunProgram has already returned.
 */
#include "console/util/system/ProgramRunner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/fs/paths/path_map.h"
#include "platform/text/text.h"

extern char** environ;

namespace quillane {
namespace {

// A program named in Windows form goes through the path mapping; a bare
// name is looked up on PATH.
std::string ProgramPath(const std::wstring& program) {
  if (tolmira::fs::is_windows_form(program)) {
    if (const auto mapped = tolmira::fs::map_path(program)) return mapped->string();
  }
  return tolmira::text::narrow(program);
}

}  // namespace

std::wstring ProgramCommandLine(std::wstring_view program, std::wstring_view arguments, bool quote_arguments) {
  // With quoting, an empty program gives "\"\" \"args\"". Its first word is empty, so RunProgram
  // returns false for it.
  if (quote_arguments) return L"\"" + std::wstring(program) + L"\" \"" + std::wstring(arguments) + L"\"";
  if (program.empty()) return std::wstring(arguments);
  return L"\"" + std::wstring(program) + L"\" " + std::wstring(arguments);
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view command_line) {
  std::vector<std::wstring> words;
  std::wstring word;
  bool in_word = false;
  bool quoted = false;
  for (const wchar_t c : command_line) {
    // Quotes toggle grouping and are dropped. A bare pair still makes a word because in_word is
    // set: `a "b c"d ""` gives a, "b cd" and an empty word.
    if (c == L'"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == L' ' || c == L'\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

bool RunProgram(std::wstring_view program, std::wstring_view arguments, bool quote_arguments) {
  const auto words = SplitCommandLine(ProgramCommandLine(program, arguments, quote_arguments));
  // An empty command line, or an empty first word, leaves no program to start.
  if (words.empty() || words.front().empty()) return false;
  std::vector<std::string> texts{ProgramPath(words.front())};
  for (std::size_t i = 1; i < words.size(); ++i) texts.push_back(tolmira::text::narrow(words[i]));
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // Only the standard descriptors are inherited.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Closes every descriptor from 3 upward in the child, so only standard input, output and error
  // stay open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Without this flag the child would inherit the console's blocked signals; the mask set below is
  // empty.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  pid_t child = 0;
  // posix_spawnp searches PATH when the first word has no slash. It returns its error code instead
  // of setting errno.
  const int error = posix_spawnp(&child, argv.front(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  // Waits on the child in the background only to reap it; its exit status is discarded.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}

}  // namespace quillane
