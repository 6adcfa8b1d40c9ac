#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "app/Session.h"
#include "direct/Director.h"
#include "direct/Report.h"
#include "direct/Walkthrough.h"
#include "engine/Engine.h"
#include "hud/FrameReport.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

// A fresh folder for one run's stored settings, removed when done.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "orv-direct-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Plays one walkthrough as the test suite does (the level stored, the next
// one unlocked, a fresh data folder) and judges its beats.
direct::ScriptResult direct1(const DirectOptions& options, const fs::path& script) {
  direct::ScriptResult result;
  result.script = script;
  direct::WalkthroughHeader header;
  try {
    header = direct::readHeader(script);
  } catch (const direct::ScriptError& e) {
    result.error = e.what();
    return result;
  }
  result.level = header.level;
  ScratchDir data;
  if (data.path().empty()) {
    result.error = "cannot make a temporary data folder";
    return result;
  }
  {
    std::ofstream settings(data.path() / "settings.json");
    settings << nlohmann::json{{"SelectedLevel", header.level},
                               {"UnlockedLevels", header.level + 1}}
                    .dump();
    if (!settings) {
      result.error = "cannot write the stored settings";
      return result;
    }
  }
  RunOptions run;
  run.scene = header.scene;
  run.scenesDir = options.scenesDir;
  run.dataDir = data.path();
  run.inputFile = script;
  run.seed = options.seed;
  run.console = false;
  Session session;
  if (auto code = session.open(run)) {
    result.error = "the run did not start (exit " + std::to_string(*code) + ")";
    return result;
  }
  engine::Engine& e = session.engine();
  std::vector<std::string> problems;
  e.log().addSink([&problems](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Error && problems.size() < 3) problems.push_back(line);
  });
  {
    direct::Director director(e);
    const auto frames = static_cast<uint64_t>(std::ceil(header.seconds / run.dt - 1e-6));
    for (uint64_t i = 0; i < frames && !session.stopRequested(); ++i) {
      e.step(run.dt);
      director.afterStep();
    }
    director.finish();
    result.beats = director.judged();
  }
  if (session.close(kExitOk) != kExitOk)
    result.error = "the walkthrough did not play cleanly (a line of it missed its target)";
  else if (!problems.empty())
    result.error = "the run logged an error: " + problems.front();
  return result;
}

}  // namespace

int runDirect(const DirectOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<fs::path> scripts = options.scripts;
  if (scripts.empty()) {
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
    std::fflush(stdout);
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const size_t findings = direct::findingCount(results);
  std::printf(
      "direct: %zu script%s, %zu beats judged at 16:9, 19.5:9 and 4:3, %zu finding%s (%.1f s)\n",
      results.size(), results.size() == 1 ? "" : "s", direct::beatCount(results), findings,
      findings == 1 ? "" : "s", took);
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
