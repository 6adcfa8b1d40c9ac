#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/BeatReview.h"
#include "frontend/ExitCode.h"

namespace engine {
class Engine;
}

namespace orv {

// A PNG of the window, written once the run has played `time` seconds.
struct Screenshot {
  double time = 0;
  std::filesystem::path file;
};

struct PlayOptions {
  int width = 1280;
  int height = 720;
  // With screenshots the game steps a fixed 1/60 s a frame, so the shots are
  // the same every run however fast the machine draws, and the window closes
  // after the last one.
  std::vector<Screenshot> screenshots;
  // Logs the frame times at the end (mean, 95th percentile, worst), and
  // writes next to each screenshot FILE a FILE.json of what the frame showed.
  bool reportFrames = false;
  // With screenshots, draws only the last half second before each one: the
  // game steps every frame the same, so a shot deep into a level is the
  // same picture, sooner.
  bool fastForward = false;
  // Starts with the debug overlay shown (F3 toggles it).
  bool debugOverlay = false;
  // Polled once per frame; true ends the loop (a signal, the input script's
  // quit).
  std::function<bool()> stopRequested;
  // Where what the player did goes as an input script (empty: nowhere). Each
  // line is applied and written at a step of the game, so that `orv run
  // --input` replays it on the same steps.
  std::filesystem::path recordFile;
  std::string recordHeader;  // comment lines at the top of the recording
  // 0: the steps keep to the frames' times. N: N fixed steps of 1/60 s per
  // drawn frame, so that a test plays a script faster than real time (on
  // the same steps as `orv run`).
  int stepsPerFrame = 0;
  // Above 0: the frames come at the times a display of this rate (uneven
  // with jitter, from `seed`) would draw them, not the clock's.
  // The share of the screen's pixels the world is drawn at (the HUD always
  // gets them all); 0 adapts it to how late the frames come, from the pixel
  // ratio worth drawing down, as the page does on a phone.
#ifdef __EMSCRIPTEN__
  double renderScale = 0;
#else
  double renderScale = 1;
#endif
  double displayHz = 0;
  bool displayJitter = false;
  uint64_t seed = 1;
  // Judges walkthroughs for the editor's Beats panel, each in an engine of
  // its own beside the game's; null where there is none (the browser).
  std::shared_ptr<editor::BeatReview> beats;
  // In the browser runPlay() returns once the first frame is set up, and the
  // page's animation callback runs the frames; this gets the exit code when
  // the run has ended.
  std::function<void(int)> finished;
};

// The window loop of `orv play`, built only with the window front end. The
// engine arrives ready: services installed, first scene loaded, input script
// set. It steps the engine 1/60 s at a time as the frames' times come due
// (the clock's, or a made-up display's), draws each frame and turns
// mouse, touch and keys into engine input until the window closes or
// `stopRequested` says so; the caller then writes the state and shuts the
// engine down. Returns an exit code. In the browser it returns at once
// (kExitOk, or the code of a window that could not open) and the run ends in
// `finished`.
int runPlay(engine::Engine& engine, const PlayOptions& options);

}  // namespace orv
