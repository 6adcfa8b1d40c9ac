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
size_t beatCount(const std::vector<ScriptResult>& results);

// The same as data: every script, its beats with their findings, and the
// totals.
nlohmann::json reportOf(const std::vector<ScriptResult>& results);

}  // namespace direct
