/*
 * Plays walkthroughs one after another, prints the findings of each as soon as it ends, then a
 * summary line and, if asked for, a report file. A script that fails does not stop the rest, but
 * it fails the whole command just as a finding does.
 */
#include <chrono>
#include <cstdio>

#include "app/Commands.h"
#include "app/Session.h"
#include "app/WalkthroughRun.h"
#include "direct/Director.h"
#include "direct/Report.h"
#include "direct/Walkthrough.h"
#include "hud/FrameReport.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

// Plays one walkthrough as the test suite does and judges its beats.
direct::ScriptResult direct1(const DirectOptions& options, const fs::path& script) {
  direct::ScriptResult result;
  result.script = script;
  WalkthroughRun run;
  const bool opened = run.open(options.scenesDir, options.seed, script, result.error);
  // Read before the check, so a script that did not open still reports the level its header holds
  // at that point.
  result.level = run.header().level;
  if (!opened) return result;
  while (run.step()) {
  }
  result.error = run.finish();
  result.beats = run.director().judged();
  return result;
}

}  // namespace

int runDirect(const DirectOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<fs::path> scripts = options.scripts;
  if (scripts.empty()) {
    // Made only for `contentDir()`: scenes in "data/scenes" give walkthroughs from "data/input".
    RunOptions where;
    where.scenesDir = options.scenesDir;
    scripts = direct::walkthroughsIn(where.contentDir() / "input");
    if (scripts.empty()) {
      fail("no walkthroughs in " + (where.contentDir() / "input").string());
      return kExitUsage;
    }
  }
  std::vector<direct::ScriptResult> results;
  bool broken = false;
  for (const fs::path& script : scripts) {
    results.push_back(direct1(options, script));
    const direct::ScriptResult& r = results.back();
    for (const std::string& line : direct::findingLines(r)) std::printf("%s\n", line.c_str());
    if (const std::string frames = direct::framesLine(r); !frames.empty())
      std::printf("%s\n", frames.c_str());
    if (!r.error.empty()) {
      fail(r.script.string() + ": " + r.error);
      broken = true;
    }
    // Piped output is buffered, so without this the lines would lag behind the errors, which go to
    // stderr.
    std::fflush(stdout);
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const size_t findings = direct::findingCount(results);
  std::printf(
      "direct: %zu script%s, %zu beats judged at 16:9, 19.5:9 and 4:3, %zu finding%s (%.1f s)\n",
      results.size(), results.size() == 1 ? "" : "s", direct::beatCount(results), findings,
      findings == 1 ? "" : "s", took);
  // Written even when there are findings or broken scripts; failing to write it is an error of its
  // own.
  if (!options.jsonFile.empty()) {
    std::string error;
    if (!ORV::writeReport(options.jsonFile, direct::reportOf(results), error)) {
      fail("report not written: " + error);
      return kExitBadData;
    }
  }
  return findings > 0 || broken ? kExitBadData : kExitOk;
}

}  // namespace orv
