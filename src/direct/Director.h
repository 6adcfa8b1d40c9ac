#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "direct/Judge.h"
#include "engine/Ref.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/SceneDraw.h"
#include "hud/HudLayout.h"

namespace engine {
class Engine;
}

namespace direct {

struct JudgedBeat {
  Beat beat;
  std::vector<Finding> findings;
  // The frame as a phone draws it (ORV::kPhone), pass by pass.
  engine::FrameCounts counts;
  // The step of the run it was judged at (the engine's frame count) and the
  // shot judged (none: only the HUD was).
  uint64_t step = 0;
  std::optional<engine::CameraState> view;
};

// Watches a run and judges its beats: each dialogue line, subtitle and hint
// (from the log), each focus shot, countdown, mini-game start and end and the
// complete and fail panels (from the scene's state), and a sample a second of
// free play. Each judged frame is counted as a phone draws it, and one over
// the phone's draw budget is a finding. A beat is judged once the camera has
// settled on its shot (its blend is over), at most `kSettle` seconds after it
// came, or at once when the next beat of its kind replaces it; a sample of
// free play that ends before its shot settles is dropped.
class Director {
 public:
  static constexpr double kSettle = 2.5;
  static constexpr double kPlaySample = 1.0;

  explicit Director(engine::Engine& engine);
  ~Director();
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  // Once after every step of the engine.
  void afterStep();
  // At the end of the run: judges the beats still waiting.
  void finish();

  const std::vector<JudgedBeat>& judged() const { return judged_; }

  // Told of each beat as it is judged, while the engine stands at its shot.
  std::function<void(const JudgedBeat&)> onJudged;

 private:
  struct Lines;
  struct Pending {
    Beat beat;
    double due = 0;
    // The placed shot the camera was on or blending to when the beat came.
    engine::Ref<engine::VirtualCamera> staged;
  };
  void begin(Beat beat);
  void judgeNow(Pending& p);
  void poll(double now);
  bool inPlay() const;

  engine::Engine& engine_;
  std::shared_ptr<Lines> lines_;
  engine::SceneFrame frame_;
  ORV::HudLayout phoneHud_;
  std::vector<Pending> pending_;
  std::vector<JudgedBeat> judged_;
  std::vector<std::pair<const void*, bool>> seen_;  // polled states, by what they belong to
  double nextSample_ = kPlaySample;
};

}  // namespace direct
