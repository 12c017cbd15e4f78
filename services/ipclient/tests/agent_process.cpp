/*
 * Starts the agent binary as a child process with its standard output on a pipe, reads the first
 * line to learn the port it chose, and stops it with SIGTERM. The constructor reports any trouble
 * through gtest failures instead of throwing: a failed spawn leaves m_pid at -1, and an unreadable
 * first line leaves the port at 0. Stop sends the signal, waits for the exit and keeps the status,
 * and the destructor calls Stop.
 */
#include "services/ipclient/tests/agent_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

// The path is fixed at build time by the TOLMIRA_AGENT_BINARY macro.
std::filesystem::path AgentBinary() { return TOLMIRA_AGENT_BINARY; }

AgentProcess::AgentProcess(const std::vector<std::string>& options) {
  // "--port 0" lets the agent pick a free port, which it then reports on its first line. The argv
  // pointers point into these strings, so `arguments` must outlive the spawn.
  std::vector<std::string> arguments = {AgentBinary().string(), "--port", "0"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, stdout becomes the pipe's write end, and the read end is closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that reads see end of file once the child closes stdout.
  close(out[1]);
  if (spawned != 0) {
    m_pid = -1;
    close(out[0]);
    ADD_FAILURE() << "cannot start " << argv[0];
    return;
  }
  // The first line says where the agent listens.
  FILE* lines = fdopen(out[0], "r");
  char line[256] = {};
  unsigned port = 0;
  // On a missing or differently worded line, port stays 0, and so does Port().
  if (std::fgets(line, sizeof line, lines) == nullptr ||
      std::sscanf(line, "tolmira-agent listening on port %u", &port) != 1) {
    ADD_FAILURE() << "the agent did not start: " << line;
  }
  std::fclose(lines);
  m_port = static_cast<std::uint16_t>(port);
}

int AgentProcess::Stop() {
  // m_pid above 0 guards against a failed start and a second Stop. A repeated call returns the
  // status it kept.
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, &m_status, 0);
    m_pid = -1;
  }
  return m_status;
}

AgentProcess::~AgentProcess() { Stop(); }
