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

  bool stopRequested() const {
    if (StopSignals::raised()) return true;
    auto* input = engine_->findSystem<engine::InputScriptSystem>();
    return input && input->quitRequested();
  }

  // Writes the state and shuts down (which saves the settings).
  int close(int code) {
    if (StopSignals::raised()) engine_->log().info("run: stopped by a signal");
    if (!options_.stateFile.empty()) {
      std::string error;
      if (!engine::writeState(*engine_, options_.stateFile, error)) {
        fail("state not written: " + error);
        code = code == kExitOk ? kExitBadData : code;
      }
    }
    engine_->shutdown();
    return code;
  }

 private:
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
  }
  char line[128];
  std::snprintf(line, sizeof line, "run: %llu frames, %.3f s of real time",
                static_cast<unsigned long long>(ran), e.time().realtime);
  e.log().info(line);
  return session.close(kExitOk);
}

int runWindow([[maybe_unused]] const RunOptions& options,
              [[maybe_unused]] const PlayOptions& play) {
#ifdef ORV_HAVE_FRONTEND
  StopSignals signals;
  Session session;
  if (auto code = session.open(options)) return *code;
  PlayOptions opts = play;
  opts.stopRequested = [&session] { return session.stopRequested(); };
  return session.close(runPlay(session.engine(), opts));
#else
  fail("this build has no window front end; use `orv run` for a headless run");
  return kExitUsage;
#endif
}

}  // namespace orv
