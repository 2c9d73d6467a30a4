/*
 * Runs commands as child processes through posix_spawn, at most max(1, atOnce) at a time, each
 * with its standard error sent to a memory file that is read back when the child ends.
 * RunProcesses blocks SIGCHLD and the stop signals for its whole run and takes them one at a time
 * with sigwaitinfo. After each wake-up it reaps every child that has ended, without blocking, and
 * calls finished for each. The first stop signal is passed on to the running children, and no new
 * command starts after it.
 */
#include "recorder/process_pool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct TRunning {
  pid_t Pid = 0;
  // Stays -1 until memfd_create gives the error file's descriptor; a Pid of 0 marks a command that
  // did not start.
  int Errors = -1;
  std::size_t Index = 0;
};

// The signals the batch waits for are blocked while it runs and taken with sigwaitinfo, so
// that none is lost between two waits; the processes start with none blocked.
class TBlockedSignals {
public:
  TBlockedSignals() {
    sigemptyset(&m_Waited);
    for (const int signal : kStopSignals)
      sigaddset(&m_Waited, signal);
    sigaddset(&m_Waited, SIGCHLD);
    // m_Before keeps the caller's mask so the destructor can restore it exactly.
    sigprocmask(SIG_BLOCK, &m_Waited, &m_Before);
  }
  ~TBlockedSignals() { sigprocmask(SIG_SETMASK, &m_Before, nullptr); }
  TBlockedSignals(const TBlockedSignals &) = delete;
  TBlockedSignals &operator=(const TBlockedSignals &) = delete;

  int Wait() const {
    int signal = -1;
    // The call is retried only when interrupted; any other failure returns -1, which RunProcesses
    // treats as no signal before going on to reap.
    while ((signal = sigwaitinfo(&m_Waited, nullptr)) < 0 && errno == EINTR) {
    }
    return signal;
  }

private:
  sigset_t m_Waited{};
  sigset_t m_Before{};
};

std::string ReadAll(int fd) {
  std::string text;
  // The child wrote through the same open file, so the offset sits at its end; rewinding to the
  // start reads everything it wrote.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t got = 0; (got = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// Starts command with its standard error into a memory file; the result of a failed start.
TRunning Start(const std::vector<std::string> &command, std::size_t index, TProcessResult &failure) {
  TRunning running;
  running.Index = index;
  // MFD_CLOEXEC keeps this descriptor out of the children started later; the dup2 onto standard
  // error gives this child its own copy without the flag.
  running.Errors = memfd_create("titlefly-errors", MFD_CLOEXEC);
  if (running.Errors < 0) {
    failure = {127, std::string("cannot start a recording: ") + std::strerror(errno) + "\n"};
    return running;
  }
  std::vector<char *> argv;
  argv.reserve(command.size() + 1);
  for (const std::string &argument : command)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, running.Errors, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // The batch blocks these signals in this process, so the child starts with an empty mask and
  // with the stop signals at their default action, whatever this process had set for them.
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : kStopSignals)
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int error = posix_spawn(&running.Pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    failure = {127, "cannot start '" + command[0] + "': " + std::strerror(error) + "\n"};
    close(running.Errors);
    // Resetting leaves Pid 0, which is the caller's sign of a failed start.
    running = {};
  }
  return running;
}

} // namespace

int RunProcesses(const std::vector<std::vector<std::string>> &commands, int atOnce,
                 const std::function<void(std::size_t, const TProcessResult &)> &finished) {
  const TBlockedSignals blocked;
  std::vector<TRunning> running;
  std::size_t next = 0;
  int stop = 0;
  while (true) {
    // A failed start is reported at once and takes no slot, so the loop goes straight on to the
    // next command.
    while (stop == 0 && next < commands.size() && static_cast<int>(running.size()) < std::max(1, atOnce)) {
      TProcessResult failure;
      const TRunning started = Start(commands[next], next, failure);
      ++next;
      if (started.Pid == 0)
        finished(started.Index, failure);
      else
        running.push_back(started);
    }
    if (running.empty())
      break;
    const int signal = blocked.Wait();
    // Only the first stop signal is recorded and forwarded; later ones, like SIGCHLD, lead only to
    // reaping.
    if (signal != SIGCHLD && signal > 0 && stop == 0) {
      stop = signal;
      for (const TRunning &process : running)
        kill(process.Pid, signal);
    }
    // Every process that has ended; one SIGCHLD may stand for several.
    for (auto process = running.begin(); process != running.end();) {
      int status = 0;
      if (waitpid(process->Pid, &status, WNOHANG) != process->Pid) {
        ++process;
        continue;
      }
      TProcessResult result;
      // A child killed by SIGTERM reports 143, which is 128 + 15.
      result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      result.Errors = ReadAll(process->Errors);
      close(process->Errors);
      const std::size_t index = process->Index;
      process = running.erase(process);
      finished(index, result);
    }
  }
  // Returns 0 when no stop signal came, and that signal's number otherwise.
  return stop;
}
