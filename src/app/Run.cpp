#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/Beats.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/StateDump.h"
#include "engine/StepClock.h"

namespace orv {

namespace {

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
  // The steps run as the window's would under a display of that rate: the
  // same steps whatever the rate, only drawn at other points between them.
  const double hz = options.displayHz > 0 ? options.displayHz : 1.0 / options.dt;
  engine::StepClock clock(options.dt);
  engine::DisplayFrames display(hz, options.displayJitter, options.seed);
  uint64_t ran = 0, drawn = 0;
  while (ran < frames && !session.stopRequested()) {
    const int due = clock.frame(display.next());
    ++drawn;
    for (int i = 0; i < due && ran < frames && !session.stopRequested(); ++i) {
      e.step(options.dt);
      ++ran;
      session.writeDueStates();
    }
  }
  session.reportUnreachedStates();
  char line[192];
  int n = std::snprintf(line, sizeof line, "run: %llu frames, %.3f s of real time",
                        static_cast<unsigned long long>(ran), e.time().realtime);
  if (options.displayHz > 0 || options.displayJitter)
    std::snprintf(line + n, sizeof line - static_cast<size_t>(n),
                  "; %llu drawn at %g Hz%s, %llu steps dropped by stalls",
                  static_cast<unsigned long long>(drawn), hz,
                  options.displayJitter ? " with jitter" : "",
                  static_cast<unsigned long long>(clock.dropped()));
  return session.close(kExitOk, line);
}

int runWindow([[maybe_unused]] const RunOptions& options,
              [[maybe_unused]] const PlayOptions& play) {
#ifdef ORV_HAVE_FRONTEND
  PlayOptions opts = play;
  opts.displayHz = options.displayHz;
  opts.displayJitter = options.displayJitter;
  opts.seed = options.seed;
#ifndef __EMSCRIPTEN__
  opts.beats = makeBeatReview(options.scenesDir, options.seed);
#endif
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
