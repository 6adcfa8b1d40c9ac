#include <signal.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/Commands.h"
#include "app/Services.h"
#include "platform/Engine.h"
#include "platform/InputScript.h"
#include "platform/StateDump.h"

namespace orv {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int sig) {
  g_stopSignal = sig;
}

// Stops the loop on SIGINT and SIGTERM instead of dying, so that the state
// and the settings are still written.
class StopSignals {
 public:
  StopSignals() {
    g_stopSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  static bool raised() { return g_stopSignal != 0; }

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

void fail(const std::string& message) {
  std::fprintf(stderr, "orv: %s\n", message.c_str());
}

// A run from the first scene to the state dump: everything `run` and `play`
// share.
class Session {
 public:
  // Returns an exit code when the run cannot start.
  std::optional<int> open(const RunOptions& options) {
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
    config.console = true;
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
    return std::nullopt;
  }

  engine::Engine& engine() { return *engine_; }

  // Writes the state dumps that are due; a file that cannot be written fails
  // the run at its end.
  void writeDueStates() {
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

  bool stopRequested() const {
    if (StopSignals::raised()) return true;
    auto* input = engine_->findSystem<engine::InputScriptSystem>();
    return input && input->quitRequested();
  }

  // Writes the state and shuts down (which saves the settings); `summary`
  // is the run's last line. A failed expectation fails the run.
  int close(int code, const std::string& summary = {}) {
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
    engine_->shutdown();
    if (!summary.empty()) engine_->log().info(summary);
    return code;
  }

 private:
  size_t nextStateAt_ = 0;
  bool stateFailed_ = false;
  RunOptions options_;
  std::unique_ptr<engine::Engine> engine_;
};

uint64_t frameCount(const RunOptions& options) {
  if (options.frames) return *options.frames;
  // A part of a frame still counts as a frame, but float noise does not.
  return static_cast<uint64_t>(std::ceil(options.seconds / options.dt - 1e-6));
}

}  // namespace

int runHeadless(const RunOptions& options) {
  StopSignals signals;
  Session session;
  if (auto code = session.open(options)) return *code;
  engine::Engine& e = session.engine();
  const uint64_t frames = frameCount(options);
  uint64_t ran = 0;
  while (ran < frames && !session.stopRequested()) {
    e.step(options.dt);
    ++ran;
    session.writeDueStates();
  }
  char line[128];
  std::snprintf(line, sizeof line, "run: %llu frames, %.3f s of real time",
                static_cast<unsigned long long>(ran), e.time().realtime);
  return session.close(kExitOk, line);
}

int runWindow([[maybe_unused]] const RunOptions& options,
              [[maybe_unused]] const PlayOptions& play) {
#ifdef ORV_HAVE_FRONTEND
  PlayOptions opts = play;
  if (!opts.recordFile.empty())
    opts.recordHeader =
        "What a player did in `orv play`, frame by frame. Replay it headless from the\n"
        "same stored settings with:\n"
        "  orv run --scene " +
        options.scene + " --seed " + std::to_string(options.seed) +
        " --seconds <the quit line's time or more> --input " + opts.recordFile.string();
#ifdef __EMSCRIPTEN__
  // The page runs the frames after this returns: the session lives on until
  // the run ends, then writes its state and saves like any other.
  auto session = std::make_shared<Session>();
  if (auto code = session->open(options)) return *code;
  opts.stopRequested = [s = session.get()] { return s->stopRequested(); };
  opts.finished = [session](int code) { session->close(code); };
  const int code = runPlay(session->engine(), opts);
  return code == kExitOk ? code : session->close(code);
#else
  StopSignals signals;
  Session session;
  if (auto code = session.open(options)) return *code;
  opts.stopRequested = [&session] { return session.stopRequested(); };
  return session.close(runPlay(session.engine(), opts));
#endif
#else
  fail("this build has no window front end; use `orv run` for a headless run");
  return kExitUsage;
#endif
}

}  // namespace orv
