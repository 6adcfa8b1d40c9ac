#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/ExitCode.h"

namespace orv {

// The scene a window run starts in when none is named.
inline constexpr const char* kFirstScene = "Splash";

// What `orv run` and `orv play` start with.
struct RunOptions {
  std::string scene;
  std::filesystem::path scenesDir;
  std::filesystem::path dataDir;    // stored settings and service files
  std::filesystem::path inputFile;  // empty: no input script
  std::filesystem::path stateFile;  // empty: no state dump
  // State dumps during the run: at the first frame whose real time reaches
  // `time` seconds.
  struct StateAt {
    double time = 0;
    std::filesystem::path file;
  };
  std::vector<StateAt> stateAt;
  bool logTimes = false;  // console lines start with the frame and game time
  bool console = true;    // the log's lines go to stdout and stderr
  // Samples the frames as a phone draws them and logs an error for each over
  // the draw budget.
  bool drawBudget = false;
  double seconds = 10.0;  // headless length, unless `frames` is set
  std::optional<uint64_t> frames;
  double dt = 1.0 / 60.0;  // real seconds per step of the game
  // Frame times as a display of this rate gives them (0: one step a frame
  // headless, the clock's in a window), uneven with `displayJitter`.
  double displayHz = 0;
  bool displayJitter = false;
  uint64_t seed = 1;

  // The game's content folder (ads config, input scripts): the parent of the
  // scenes folder.
  // "data/scenes/" names the same folder as "data/scenes".
  std::filesystem::path contentDir() const {
    std::filesystem::path dir = scenesDir.lexically_normal();
    if (dir.filename().empty() && dir.has_parent_path()) dir = dir.parent_path();
    if (dir == ".") return "..";
    return dir.parent_path();
  }
};

// What `orv direct` judges.
struct DirectOptions {
  std::vector<std::filesystem::path> scripts;  // empty: every walkthrough in data/input/
  std::filesystem::path scenesDir;
  std::filesystem::path jsonFile;  // empty: no report file
  uint64_t seed = 1;
};

// ./data/scenes when run from a checkout, else the source tree's.
std::filesystem::path defaultScenesDir();

}  // namespace orv
