/*
 * Runs `orv play` under a virtual X display and reports its exit code, its log, and whether the
 * run has to be skipped. playInWindow() first rules out builds and machines that cannot open a
 * window, then hands a command line to spawn(), which waits with a deadline and reads the log
 * back. Last, it corrects the exit code and checks the log for signs of a missing display.
 */
#include "support/WindowRun.h"

#include "support/TestEngine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

std::string findInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry gives a relative candidate, which is looked up in the current directory.
    const fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

Spawned spawn(const std::vector<std::string>& args, const fs::path& log,
              std::chrono::seconds timeout) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open of descriptor 1, which it duplicates; both streams then share the log, so
  // `err` below holds standard output too.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn() does no PATH search, so args[0] has to be a path, and `args` must not be empty.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Spawned run;
  if (rc != 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // WNOHANG returns 0 while the child runs, which leaves room to check the deadline. A child
  // killed for lateness ends by signal and so reports -1.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  run.err = ss.str();
  return run;
}

bool inCi() {
  const char* ci = std::getenv("CI");
  // The match is exact: CI=1 does not count.
  return ci && std::string(ci) == "true";
}

WindowPlay playInWindow(const std::vector<std::string>& args, const fs::path& dir, int width,
                        int height) {
  WindowPlay play;
#ifdef ORV_HAVE_FRONTEND
  const std::string xvfb = findInPath("xvfb-run");
  // Set in advance for the early returns: in CI a skip carries `fail` as well. The flag is cleared
  // at the end when no reason to skip was found.
  play.fail = inCi();
#else
  const std::string xvfb;
  play.skip = "this build has no window front end";
#ifdef ORV_FRONTEND_MISSING
  play.skip += " (SDL2, OpenGL or Dear ImGui was not found)";
  play.fail = inCi();
#endif
#endif
  if (!play.skip.empty()) return play;
  if (xvfb.empty()) {
    play.skip = "xvfb-run is not installed";
    return play;
  }
  // orv's own exit code is written to a file beside the log: xvfb-run puts
  // its own in its place when its clean-up stumbles (seen on busy machines,
  // "problem while cleaning up temporary directory"). The arguments reach orv
  // as "$@", never as shell text.
  const fs::path exitFile = dir / "exit-code.txt";
  std::error_code ignored;
  // A file left by an earlier run in the same directory would otherwise pass for this run's exit
  // code.
  fs::remove(exitFile, ignored);
  std::vector<std::string> argv = {
      xvfb,
      "-a",
      "-s",
      "-screen 0 1280x720x24",
      "/bin/sh",
      "-c",
      "out=$1; shift; \"$@\"; code=$?; echo $code > \"$out\"; exit $code",
      "sh",
      exitFile.string(),
      ORV_BINARY,
      "play"};
  // The window's shape, unless `args` give their own (up to the screen's size).
  if (std::find(args.begin(), args.end(), "--width") == args.end())
    argv.insert(argv.end(), {"--width", std::to_string(width), "--height", std::to_string(height)});
  // The caller's arguments come last. A "--width" among them drops both defaults, the height
  // included.
  argv.insert(argv.end(), args.begin(), args.end());
  play.run = spawn(argv, dir / "log.txt", std::chrono::seconds(120));
  // The file's code wins over the wrapper's. When orv was killed at the deadline before the shell
  // wrote it, the file is absent and spawn()'s code stands.
  if (const std::string code = readFile(exitFile); !code.empty()) play.run.code = std::stoi(code);
  // Both signs are needed: exit code 2 with some other message stays an ordinary result for the
  // test to judge.
  if (play.run.code == 2 && (play.run.err.find("no display") != std::string::npos ||
                             play.run.err.find("OpenGL") != std::string::npos))
    play.skip = "no OpenGL context under Xvfb: " + play.run.err;
  if (play.skip.empty()) play.fail = false;
  return play;
}

}  // namespace testing_support
