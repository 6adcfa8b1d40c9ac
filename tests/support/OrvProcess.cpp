/*
 * Starts the `orv` binary as a child process and collects its exit code and output. The class form
 * feeds both streams through pipes: its constructor spawns the child, pump() moves bytes into the
 * shared result, and waitForOutput() and finish() are loops around pump(). runOrv() is the
 * one-shot form of that, while runOrvInto() bypasses the pipes and lets the child write straight
 * to files.
 */
#include "support/OrvProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace {

// Starts the built `orv` with `args` and the descriptors `actions` sets up,
// standard input from /dev/null; -1 when it cannot start.
pid_t spawnOrv(const std::vector<std::string>& args, posix_spawn_file_actions_t& actions) {
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // cargv holds raw pointers into these strings, so the vector must be complete before they are
  // taken and must outlive the spawn.
  std::vector<std::string> argv = {ORV_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, ORV_BINARY, &actions, nullptr, cargv.data(), environ);
  // The actions are released here whether or not the spawn worked, so a caller must not use or
  // destroy them afterwards.
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

OrvProcess::OrvProcess(const std::vector<std::string>& args) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // The child has no use for the read ends; the parent in turn closes its copies of the write ends
  // after the spawn, since a write end left open there would keep read() from ever reporting end
  // of file.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  const pid_t pid = spawnOrv(args, actions);
  ::close(out[1]);
  ::close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
  if (pid < 0) throw std::runtime_error("cannot start " + std::string(ORV_BINARY));
  pid_ = pid;
}

// A child not yet reaped by finish() is killed and waited for, so a test that bails out early
// leaves no process behind.
OrvProcess::~OrvProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

// Reads what is there; false once both pipes are closed.
bool OrvProcess::pump(int timeoutMs) {
  // poll() skips entries with a negative descriptor and clears their revents, so one closed stream
  // does not disturb the other.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  // A time-out counts as "still open": true means keep pumping, not that data arrived.
  if (::poll(fds, 2, timeoutMs) <= 0) return true;
  char buf[4096];
  int* fdsOwned[2] = {&outFd_, &errFd_};
  std::string* sinks[2] = {&result_.out, &result_.err};
  for (int i = 0; i < 2; ++i) {
    // POLLHUP and POLLERR also lead to a read, because its zero or negative result is what closes
    // the stream below.
    if (*fdsOwned[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::read(*fdsOwned[i], buf, sizeof buf);
    if (n > 0) {
      sinks[i]->append(buf, static_cast<size_t>(n));
    } else {
      ::close(*fdsOwned[i]);
      *fdsOwned[i] = -1;
    }
  }
  return outFd_ >= 0 || errFd_ >= 0;
}

bool OrvProcess::waitForOutput(const std::string& needle, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (result_.out.find(needle) == std::string::npos) {
    // Waiting in slices of 50 ms lets the deadline be checked even while the child stays silent.
    if (std::chrono::steady_clock::now() > until || !pump(50)) return false;
  }
  return true;
}

void OrvProcess::signal(int sig) {
  if (pid_ > 0) ::kill(pid_, sig);
}

OrvResult OrvProcess::finish() {
  while (pump(1000)) {
  }
  int status = 0;
  if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
    result_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Clearing the pid keeps signal() and the destructor from reaching a process id the system may
    // have reused.
    pid_ = -1;
  }
  return result_;
}

OrvResult runOrv(const std::vector<std::string>& args) {
  return OrvProcess(args).finish();
}

int runOrvInto(const std::vector<std::string>& args, const std::filesystem::path& out,
               const std::filesystem::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = spawnOrv(args, actions);
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
