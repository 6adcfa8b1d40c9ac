/*
 * Plays one walkthrough script on throwaway settings and says whether it went well. Opening reads
 * the script's header, stores the level's settings, starts a session on that folder and attaches a
 * director; stepping then moves engine and director on together until the planned frames are used
 * up or a stop is requested. Finishing needs a successful open, since it uses the session and
 * director made there.
 */
#include "app/WalkthroughRun.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "direct/Director.h"
#include "engine/Engine.h"

namespace fs = std::filesystem;

namespace orv {

// A fresh folder for one run's stored settings, removed when done.
class WalkthroughRun::ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp fills in the X's in place, hence a writable string; on failure path_ stays empty,
    // which open tests for.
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

WalkthroughRun::WalkthroughRun() = default;

WalkthroughRun::~WalkthroughRun() {
  // The director lets go of the engine before the session ends it, and the
  // data folder goes last, once the settings are saved into it.
  director_.reset();
  session_.reset();
  data_.reset();
}

engine::Engine& WalkthroughRun::engine() {
  return session_->engine();
}

bool WalkthroughRun::open(const fs::path& scenesDir, uint64_t seed, const fs::path& script,
                          std::string& error) {
  try {
    header_ = direct::readHeader(script);
  } catch (const direct::ScriptError& e) {
    error = e.what();
    return false;
  }
  data_ = std::make_unique<ScratchDir>();
  if (data_->path().empty()) {
    error = "cannot make a temporary data folder";
    return false;
  }
  {
    // Level 3 is stored as selected 3, unlocked 4. The enclosing block closes the stream before
    // the session opens the folder.
    std::ofstream settings(data_->path() / "settings.json");
    settings << nlohmann::json{{"SelectedLevel", header_.level},
                               {"UnlockedLevels", header_.level + 1}}
                    .dump();
    if (!settings) {
      error = "cannot write the stored settings";
      return false;
    }
  }
  RunOptions run;
  run.scene = header_.scene;
  run.scenesDir = scenesDir;
  run.dataDir = data_->path();
  run.inputFile = script;
  run.seed = seed;
  run.console = false;
  dt_ = run.dt;
  session_ = std::make_unique<Session>();
  if (auto code = session_->open(run)) {
    error = "the run did not start (exit " + std::to_string(*code) + ")";
    return false;
  }
  problems_ = std::make_shared<std::vector<std::string>>();
  // The sink shares ownership of the list, so the list lives as long as either holder; it keeps
  // three lines at most.
  session_->engine().log().addSink(
      [problems = problems_](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error && problems->size() < 3) problems->push_back(line);
      });
  director_ = std::make_unique<direct::Director>(session_->engine());
  // Rounds up to whole steps: 2.51 s at 1/60 is 150.6, so 151 steps. The small subtraction stops
  // 150.0000000001 from becoming 151.
  frames_ = static_cast<uint64_t>(std::ceil(header_.seconds / dt_ - 1e-6));
  return true;
}

bool WalkthroughRun::step() {
  if (ran_ >= frames_ || session_->stopRequested()) return false;
  session_->engine().step(dt_);
  ++ran_;
  director_->afterStep();
  return true;
}

std::string WalkthroughRun::finish() {
  // Judging still needs the engine, so it comes before close shuts the session down.
  director_->finish();
  if (session_->close(kExitOk) != kExitOk)
    return "the walkthrough did not play cleanly (a line of it missed its target)";
  if (!problems_->empty()) return "the run logged an error: " + problems_->front();
  return {};
}

}  // namespace orv
