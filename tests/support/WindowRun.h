#pragma once

// `orv play` under a virtual X server, for the tests that look at the
// window: Mesa's software renderer draws, screenshots and frame reports are
// written, and a test skips itself where there is no xvfb-run or no OpenGL
// context to be had.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The full path of a program on PATH, or empty.
std::string findInPath(const std::string& program);

struct Spawned {
  int code = -1;  // exit code; -1 when killed (by the time-out or a signal)
  std::string err;
};

// Spawns without a shell; stdout and stderr go to `log` so that no pipe
// fills up, and are read back at the end.
Spawned spawn(const std::vector<std::string>& args, const std::filesystem::path& log,
              std::chrono::seconds timeout);

// `orv play` at 1280x720 (or the size given, or what `args` give as --width
// and --height) under Xvfb with `args`, its log in DIR/log.txt. A test that
// reads no pixels at fixed places plays in a smaller window: software OpenGL
// draws it several times faster.
// `skip` says why it could not be run here (no front end in this build, no
// xvfb-run, no display or GL context); then `run` means nothing. In CI
// (CI=true) that is a failure, `fail` set, unless the build leaves the window
// out on purpose (the sanitizer presets): there a missing package shows.
struct WindowPlay {
  Spawned run;
  std::string skip;
  bool fail = false;
};
WindowPlay playInWindow(const std::vector<std::string>& args, const std::filesystem::path& dir,
                        int width = 1280, int height = 720);

// True under CI=true.
bool inCi();

}  // namespace testing_support

// Plays in the window, skips the test where that cannot be had (fails in
// CI), and asserts that `orv play` succeeded; _AT plays at WIDTHxHEIGHT.
#define PLAY_OR_SKIP_AT(run, dir, width, height, ...)                           \
  const testing_support::WindowPlay play_ =                                     \
      testing_support::playInWindow({__VA_ARGS__}, (dir), (width), (height));   \
  if (play_.fail) FAIL() << play_.skip << " (CI=true: the window must be had)"; \
  if (!play_.skip.empty()) GTEST_SKIP() << play_.skip;                          \
  const testing_support::Spawned& run = play_.run;                              \
  ASSERT_EQ(run.code, 0) << run.err
#define PLAY_OR_SKIP(run, dir, ...) PLAY_OR_SKIP_AT(run, dir, 1280, 720, __VA_ARGS__)
