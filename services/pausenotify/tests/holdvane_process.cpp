/*
 * Runs the Holdvane binary as a child with posix_spawn, sends its standard output through a pipe,
 * and returns that output with the exit status. The listener port reaches the child as
 * TOLMIRA_HOLDVANE_PORT, placed ahead of the inherited environment. A failure to make the pipe or
 * start the child is a test failure and returns the default HoldvaneRun.
 */
#include "services/pausenotify/tests/holdvane_process.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

HoldvaneRun RunHoldvane(const std::vector<std::string>& arguments, std::uint16_t listenerPort) {
  std::vector<std::string> words = {TOLMIRA_HOLDVANE_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables = {"TOLMIRA_HOLDVANE_PORT=" + std::to_string(listenerPort)};
  for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  HoldvaneRun run;
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read sees end of file once the child exits.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    ADD_FAILURE() << "cannot start " << argv[0];
    return run;
  }
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 when the child did not exit normally, for instance when a signal ended it.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
