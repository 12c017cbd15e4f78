/*
 * Starts and stops installed services by process, using a small per-service file of pid and start
 * ticks as the only shared state. running_record::write, called in the service's own process,
 * creates that file. running_process and stop_service treat the service as running while the pid's
 * current start time from /proc matches the recorded one. start_service reads the registry record,
 * splits ImagePath, checks the program and launches it through a double fork, then polls until the
 * file appears; stop_service sends SIGTERM and polls until the match fails.
 */
#include "platform/service/service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/roots.h"
#include "platform/registry/registry.h"
#include "platform/service/command_line.h"
#include "platform/service/service_control.h"
#include "platform/service/service_record.h"
#include "platform/text/text.h"

namespace tolmira::service {
namespace {

namespace stdfs = std::filesystem;

constexpr auto kPollStep = std::chrono::milliseconds(50);

stdfs::path record_path(std::wstring_view service_name) {
  // Lower-casing the name makes Foo and foo share one file, since names compare without regard to
  // case.
  return fs::run_dir() / "services" / text::narrow(text::to_lower(service_name));
}

stdfs::path output_path(std::wstring_view service_name) {
  return fs::root() / "log" / (text::narrow(text::to_lower(service_name)) + ".log");
}

// The process's start time in clock ticks since boot (field 22 of its stat
// line), while it lives; none for a process that is gone or a zombie.
std::optional<unsigned long long> start_time(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The command name in parentheses may hold blanks: the fields follow its last ')'.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return std::nullopt;
  std::string skipped;
  // After the ')' the first token is field 3, the state. Fields 4 to 21 are skipped, so the next
  // read gets field 22.
  for (int field = 4; field < 22; ++field) fields >> skipped;
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  return ticks;
}

struct RunningRecord {
  pid_t pid = 0;
  unsigned long long started = 0;
};

std::optional<RunningRecord> read_record(std::wstring_view service_name) {
  std::ifstream file(record_path(service_name));
  RunningRecord record;
  // A pid of zero or below is rejected, since kill would treat it as a process group rather than
  // one process.
  if (!(file >> record.pid >> record.started) || record.pid <= 0) return std::nullopt;
  return record;
}

bool is_alive(const RunningRecord& record) { return start_time(record.pid) == record.started; }

bool is_installed(std::wstring_view service_name) {
  registry::Key key;
  return record::open(service_name, registry::KEY_READ, key) == ERROR_SUCCESS;
}

// Polls `done` until it holds or the time is up.
template <typename Condition>
bool wait_until(Condition done, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    // done is tested before the deadline, so a condition that already holds succeeds even with a
    // zero wait.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
}

// Runs the program in a session of its own, as a grandchild that the
// caller never waits for; its standard input is /dev/null, its standard
// output and error are appended to `output` (/dev/null when that cannot be
// opened).
LONG spawn_detached(const stdfs::path& program, const std::vector<std::wstring>& arguments,
                    const stdfs::path& output) {
  std::vector<std::string> words{program.string()};
  for (const std::wstring& argument : arguments) words.push_back(text::narrow(argument));
  std::vector<char*> argv;
  // argv points into words, so words must stay alive until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::error_code ec;
  stdfs::create_directories(output.parent_path(), ec);
  const pid_t child = ::fork();
  if (child < 0) return ERROR_NOT_ENOUGH_MEMORY;
  if (child == 0) {
    ::setsid();
    // The session leader exits at once. The grandchild is not a session leader and is reparented,
    // and the caller reaps only the intermediate child at waitpid.
    if (::fork() != 0) ::_exit(0);
    const int null = ::open("/dev/null", O_RDWR);
    int written = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0640);
    if (written < 0) written = null;
    ::dup2(null, STDIN_FILENO);
    ::dup2(written, STDOUT_FILENO);
    ::dup2(written, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return ERROR_SUCCESS;
}

}  // namespace

std::optional<pid_t> running_process(std::wstring_view service_name) {
  const std::optional<RunningRecord> record = read_record(service_name);
  if (!record || !is_alive(*record)) return std::nullopt;
  return record->pid;
}

LONG stop_service(std::wstring_view service_name, std::chrono::milliseconds wait) {
  if (!is_installed(service_name)) return ERROR_SERVICE_DOES_NOT_EXIST;
  const std::optional<RunningRecord> record = read_record(service_name);
  if (!record || !is_alive(*record)) return ERROR_SERVICE_NOT_ACTIVE;
  if (::kill(record->pid, SIGTERM) != 0) return ERROR_SERVICE_NOT_ACTIVE;
  return wait_until([&] { return !is_alive(*record); }, wait) ? ERROR_SUCCESS : ERROR_SERVICE_REQUEST_TIMEOUT;
}

LONG start_service(std::wstring_view service_name, std::chrono::milliseconds wait) {
  registry::Key key;
  if (const LONG result = record::open(service_name, registry::KEY_READ, key); result != ERROR_SUCCESS) return result;
  ServiceConfig config;
  if (const LONG result = record::read(key, config); result != ERROR_SUCCESS) return result;
  // Checked after the record is read, so a missing service reports its registry error before the
  // running state is looked at.
  if (running_process(service_name)) return ERROR_SERVICE_ALREADY_RUNNING;

  const std::vector<std::wstring> words = split_command_line(config.binary_path_name);
  if (words.empty()) return ERROR_BAD_PATHNAME;
  const auto program = fs::map_path(fs::PathText(words.front()));
  // The first word must map to an absolute path the caller may execute. The remaining words are
  // passed as given.
  if (!program || !program->is_absolute() || ::access(program->c_str(), X_OK) != 0) return ERROR_BAD_PATHNAME;
  if (const LONG result = spawn_detached(*program, {words.begin() + 1, words.end()}, output_path(service_name));
      result != ERROR_SUCCESS) {
    return result;
  }
  // Success means the started program's dispatcher wrote its record in time, not only that the
  // program was launched.
  return wait_until([&] { return running_process(service_name).has_value(); }, wait)
             ? ERROR_SUCCESS
             : ERROR_SERVICE_REQUEST_TIMEOUT;
}

namespace running_record {

void write(std::wstring_view service_name) {
  const stdfs::path path = record_path(service_name);
  std::error_code ec;
  stdfs::create_directories(path.parent_path(), ec);
  // Writing a sibling file and renaming it over the record lets readers see either the old content
  // or the complete new content.
  const stdfs::path temporary = path.string() + ".new";
  {
    std::ofstream file(temporary, std::ios::trunc);
    file << ::getpid() << ' ' << start_time(::getpid()).value_or(0) << '\n';
  }
  stdfs::rename(temporary, path, ec);
}

void remove(std::wstring_view service_name) {
  const std::optional<RunningRecord> record = read_record(service_name);
  // Only the process named in the record deletes it, so a record written by another process for
  // the same name is left alone.
  if (!record || record->pid != ::getpid()) return;
  std::error_code ec;
  stdfs::remove(record_path(service_name), ec);
}

}  // namespace running_record
}  // namespace tolmira::service
