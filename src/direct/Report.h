#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "direct/Director.h"

namespace direct {

// One walkthrough played and judged.
struct ScriptResult {
  std::filesystem::path script;
  int level = -1;
  std::vector<JudgedBeat> beats;
  std::string error;  // the run itself went wrong (empty: it played)
};

// One line per finding:
//   level 4 29.0s dialogue "Lena: Finally! But you can't...": speaker off screen
// with the aspects in brackets when it does not show at all three. Free play
// sampled a second apart often shows one fault for a while: a run of the same
// finding on consecutive samples is one line that says how long it lasted.
std::vector<std::string> findingLines(const ScriptResult& result);
size_t findingCount(const std::vector<ScriptResult>& results);

// The frames judged, as a phone draws them, in a line:
//   level 4 on a phone (844x390): 38 frames, most draw calls 62 at 29.0s
//   (sky 1, shadow 20, colour 38, hud 1, stretch 1), most triangles 120000 at 12.0s
// Empty when no beat was judged.
std::string framesLine(const ScriptResult& result);
size_t beatCount(const std::vector<ScriptResult>& results);

// The same as data: every script, its beats with their findings, the
// counts of every judged frame ("frames": the time, the beat and the passes
// of each, and the heaviest by draw calls and by triangles), and the totals.
nlohmann::json reportOf(const std::vector<ScriptResult>& results);

}  // namespace direct
