#pragma once

// Walkthroughs: the input scripts in data/input/ that play one level to its
// end, and the header that says what a run of one must show:
//
//   # walkthrough: level=<N> seconds=<S> outcome=complete|fail [scene=<Name>]
//                  [skipped=fail|pause]
//   # expect: <text in a log line>            (repeatable, in order)
//   # expect-event: <analytics event name>    (repeatable, in order)
//   # decided-by: <text in a log line>        (at most one)
//
// A decided-by line names what must decide the outcome (the winning
// racer's fifth lap, the clock's "time is up", the last miss): the outcome
// event must come within kDecidingFrames frames of the first log line that
// holds it, so that a run that ends the same way for another reason fails.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "direct/Walkthrough.h"

namespace walkthroughs {

using WalkthroughError = direct::ScriptError;

// The header's level, seconds, outcome and first scene as the director reads
// them (src/direct/Walkthrough.h), and what only the tests ask of a run.
struct Walkthrough : direct::WalkthroughHeader {
  // skipped=fail|pause: a win by a rewarded skip, from the fail panel (the
  // fail event comes once, before the complete one) or the pause panel.
  std::string skipped;
  std::vector<std::string> expects;
  std::vector<std::string> expectEvents;
  std::string decidedBy;  // empty: none

  // "Level_completed_mode_1_<N>" or "Level_failed_mode_1_<N>".
  std::string outcomeEvent() const;
  std::string otherOutcomeEvent() const;
};

// Reads the header; `label` names the script in errors. Throws WalkthroughError.
Walkthrough parse(const std::string& text, const std::string& label);
Walkthrough load(const std::filesystem::path& file);

// level<N>_<word>_win.txt and level<N>_<word>_lose.txt, sorted by level then name.
std::vector<std::filesystem::path> discover(const std::filesystem::path& inputDir);
// A script's name as a test's: its stem with every other character than a
// letter or digit made "_".
std::string caseName(const std::filesystem::path& script);

// How far after the deciding line its outcome event may come.
constexpr int kDecidingFrames = 2;

// What a run left behind.
struct Played {
  std::optional<int> unlockedBefore;  // "UnlockedLevels" stored before the run
  int code = -1;
  std::vector<std::string> out;      // lines of standard output (the log's information lines)
  std::vector<long> outFrames;       // the frame each of them was logged in (-1: before the first)
  std::vector<std::string> err;      // lines of standard error (warnings and errors)
  std::vector<std::string> events;   // analytics events, in order
  std::vector<double> eventTimes;    // the real time each was sent at, in seconds
  std::optional<int> selectedLevel;  // "SelectedLevel" stored after the run
};

// Runs `orv run` in `dataDir` with the level stored (and the next one
// unlocked, as a player who reached it has it); `extra` goes on its command
// line; the game's scenes or those of `scenesDir`.
Played play(const Walkthrough& w, const std::filesystem::path& dataDir,
            const std::vector<std::string>& extra = {},
            const std::filesystem::path& scenesDir = {});
// The same on whatever `dataDir` holds already.
Played replay(const Walkthrough& w, const std::filesystem::path& dataDir,
              const std::vector<std::string>& extra = {},
              const std::filesystem::path& scenesDir = {});

// The first thing the run got wrong, or nothing: the exit code, errors and
// ignored input, the outcome event and what decided it, the expectations in
// their order, and for
// a win the press of "Next level": the next level stored when the finished
// one was the newest, a random level once all ten are open.
std::optional<std::string> firstProblem(const Walkthrough& w, const Played& p);

// The whole game, data/input/whole_game.txt: runs of `orv run` one after
// another in one data directory. Each line is
//   scene <Name> <seconds> <input script>   a run of that scene
//   level <N>                              level N's win walkthrough
//   level stored                           the win walkthrough of the level
//                                          the stored progress selects
struct ChainStep {
  std::string scene;  // empty for a level step
  double seconds = 0;
  std::filesystem::path script;
  std::optional<int> level;  // unset with `level stored`
  int line = 0;
};
std::vector<ChainStep> loadChain(const std::filesystem::path& file);

// Level N's win walkthrough in `inputDir` (the first by name that plays the
// level through from the gameplay scene), or nothing.
std::optional<std::filesystem::path> winOf(const std::filesystem::path& inputDir, int level);

// Reads the analytics file (the events' names, and their times when `times`
// is given) and the stored settings of a data folder.
std::vector<std::string> analyticsEvents(const std::filesystem::path& dataDir,
                                         std::vector<double>* times = nullptr);
std::optional<int> storedInt(const std::filesystem::path& dataDir, const std::string& key);

}  // namespace walkthroughs
