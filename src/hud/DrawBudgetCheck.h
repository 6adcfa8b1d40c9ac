#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/EngineSystem.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/SceneDraw.h"
#include "hud/HudLayout.h"

namespace ORV {

// A phone held sideways, in pixels.
inline constexpr glm::vec2 kPhone{844.0f, 390.0f};

// The counts of the current frame as a phone's screen draws it (landscape,
// 844 x 390 pixels): `frame` as gathered this frame, the HUD laid out into
// `layout` for that screen and counted as the window's renderer draws it,
// the world planned exactly as the renderer plans it, seen from the main
// camera.
engine::FrameCounts countPhoneFrame(const engine::Engine& engine, const engine::SceneFrame& frame,
                                    HudLayout& layout);

// Draws nothing: samples the frame twice a game second as a phone's screen
// would draw it (landscape, 844 x 390 pixels), planned exactly as the
// renderer plans it, and logs an error for every sample over the draw
// budget. Headless runs install it to check a whole walkthrough.
class DrawBudgetCheck final : public engine::EngineSystem {
 public:
  static constexpr glm::vec2 kPhoneScreen = kPhone;
  static constexpr uint64_t kEveryFrames = 30;

  explicit DrawBudgetCheck(engine::Engine& engine) : engine::EngineSystem(engine) {}

  // After everything else of the frame, as the frame is drawn.
  int order() const override { return 1000; }
  void lateFrame() override;
  // Samples taken, and the largest and mean figures over them, with what
  // one draw call an item (no batching, no culling) would have cost.
  nlohmann::json state() const override;
  const char* name() const override { return "drawBudget"; }

  // The counts of one sample of the current frame (also when not due).
  engine::FrameCounts sample();

 private:
  struct Figure {
    size_t max = 0;
    double sum = 0;
    void add(size_t v);
  };
  engine::SceneFrame frame_;
  HudLayout layout_;
  engine::DrawBudget budget_;
  size_t samples_ = 0;
  Figure drawCalls_, triangles_, unbatchedDrawCalls_, unbatchedTriangles_;
};

}  // namespace ORV
