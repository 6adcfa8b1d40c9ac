/*
 * Carries one engine through a run: `open` builds and loads it, the caller steps it while polling
 * `stopRequested` and writing due states, and `close` dumps the final state, shuts down and
 * settles the exit code. The other methods use the engine unchecked, so `open` must come first.
 * Signals only set a flag, which is read between steps, so a stopped run still closes in the usual
 * way.
 */
#include "app/Session.h"

#include <csignal>
#include <cstdio>

#include "app/Services.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/StateDump.h"
#include "hud/DrawBudgetCheck.h"

namespace orv {

namespace {

// A volatile `sig_atomic_t` is a type that a signal handler may write.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int sig) {
  g_stopSignal = sig;
}

}  // namespace

// Clears a signal left from an earlier run, then keeps the previous handlers for the destructor to
// put back.
StopSignals::StopSignals() {
  g_stopSignal = 0;
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &oldInt_);
  sigaction(SIGTERM, &sa, &oldTerm_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool StopSignals::raised() {
  return g_stopSignal != 0;
}

void fail(const std::string& message) {
  std::fprintf(stderr, "orv: %s\n", message.c_str());
}

Session::Session() = default;
Session::~Session() = default;

std::optional<int> Session::open(const RunOptions& options) {
  options_ = options;
  // A bad script is refused before anything runs.
  std::optional<engine::InputScript> script;
  if (!options.inputFile.empty()) {
    try {
      script = engine::InputScript::load(options.inputFile);
    } catch (const engine::InputScriptError& e) {
      fail(std::string("bad input script: ") + e.what());
      return kExitBadData;
    }
  }
  engine::EngineConfig config;
  config.sceneDir = options.scenesDir;
  config.dataDir = options.dataDir;
  config.seed = options.seed;
  config.console = options.console;
  engine_ = std::make_unique<engine::Engine>(config);
  engine_->log().setStamps(options.logTimes);
  std::string error;
  if (!installServices(*engine_, options, error)) {
    fail("bad service configuration: " + error);
    return kExitBadData;
  }
  // The engine logs why a scene is missing or refused.
  if (!engine_->loadScene(options.scene, engine::LoadMode::Single)) return kExitBadData;
  if (script) engine_->system<engine::InputScriptSystem>().setScript(std::move(*script));
  if (options.drawBudget) engine_->system<ORV::DrawBudgetCheck>();
  return std::nullopt;
}

// One step can pass several times, hence the loop. The list must be in ascending order, since a
// later time at the front holds back those behind it. The small margin absorbs rounding in the
// summed clock, such as 0.9999999999 for 1. A failed write is remembered, not tried again.
void Session::writeDueStates() {
  const double now = engine_->time().realtime;
  while (nextStateAt_ < options_.stateAt.size() &&
         options_.stateAt[nextStateAt_].time <= now + 1e-9) {
    std::string error;
    if (!engine::writeState(*engine_, options_.stateAt[nextStateAt_].file, error)) {
      fail("state not written: " + error);
      stateFailed_ = true;
    }
    ++nextStateAt_;
  }
}

// Picks up where `writeDueStates` stopped: with dumps at 5 and 12 in a run of 10 seconds, only the
// one at 12 is reported.
void Session::reportUnreachedStates() {
  for (; nextStateAt_ < options_.stateAt.size(); ++nextStateAt_) {
    const auto& at = options_.stateAt[nextStateAt_];
    char time[32];
    std::snprintf(time, sizeof time, "%g", at.time);
    char end[32];
    std::snprintf(end, sizeof end, "%.3f", engine_->time().realtime);
    fail("state not written: --state-at " + std::string(time) + ":" + at.file.string() +
         " is past the end of the run (" + end + " s)");
    stateFailed_ = true;
  }
}

bool Session::stopRequested() const {
  if (StopSignals::raised()) return true;
  auto* input = engine_->findSystem<engine::InputScriptSystem>();
  return input && input->quitRequested();
}

// A failure here replaces only `kExitOk`, so the first cause of a bad exit keeps its code.
int Session::close(int code, const std::string& summary) {
  if (StopSignals::raised()) engine_->log().info("run: stopped by a signal");
  auto* input = engine_->findSystem<engine::InputScriptSystem>();
  if (input && input->failed() && code == kExitOk) code = kExitBadData;
  if (stateFailed_ && code == kExitOk) code = kExitBadData;
  if (!options_.stateFile.empty()) {
    std::string error;
    if (!engine::writeState(*engine_, options_.stateFile, error)) {
      fail("state not written: " + error);
      code = code == kExitOk ? kExitBadData : code;
    }
  }
  // Comes after the state dump, which needs the running engine, and before the check of
  // `saveFailed`, so that a save failing during shutdown counts too.
  engine_->shutdown();
  if (!summary.empty()) engine_->log().info(summary);
  // The log said why; the exit code says that the progress is not on disk.
  if (engine_->settings().saveFailed()) {
    fail("the settings could not be saved: the progress of this run is lost");
    code = code == kExitOk ? kExitBadData : code;
  }
  return code;
}

}  // namespace orv
