#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/DrawPlan.h"
#include "engine/render/SceneDraw.h"
#include "frontend/Gl.h"
#include "frontend/HudFonts.h"
#include "frontend/HudPass.h"
#include "hud/HudLayout.h"

struct ImDrawList;

namespace engine {
class Camera;
class Engine;
}  // namespace engine

namespace ORV {
class AdOverlay;
class TouchControls;
}  // namespace ORV

namespace orv::frontend {

// What the debug overlay shows besides the frame's names and outlines.
struct DebugStats {
  double fps = 0.0;
  double frameMs = 0.0;  // mean of the last second
  double worstMs = 0.0;  // worst of the last second
  size_t items = 0;      // solids drawn
};

// Draws the HUD (panels, buttons, icons, rich texts), the world's labels and
// the ad overlay with Dear ImGui's draw lists, and renders the lists itself.
// With `debug`, the overlay too: the frame's names, states and collider
// outlines, and the frame rate.
class HudRenderer {
 public:
  bool init(const Gl& gl, std::string& error);
  void shutdown();

  void draw(const engine::Engine& engine, const ORV::HudLayout& layout,
            const ORV::HudScreen& screen, const ORV::TouchControls& touch, const ORV::AdOverlay* ad,
            const engine::Camera* camera, const engine::SceneFrame& frame, const DebugStats* debug,
            const std::function<void()>& panels = {});

  // What the last draw issued.
  const engine::PassCount& counts() const { return counts_; }

  // A line across the top of the HUD for `seconds` of real time from `now`,
  // over the game's own HUD (what the player must know, such as a save that
  // failed).
  void showNotice(std::string text, double now, double seconds);
  const std::string& notice() const { return notice_; }

  // The debug overlay's on-screen switch (debug builds), in window pixels.
  static void debugToggleRect(const ORV::HudScreen& screen, glm::vec2& lo, glm::vec2& hi);

 private:
  void drawLines(ImDrawList& list, const engine::Camera& camera, const ORV::HudScreen& screen,
                 const std::vector<engine::DebugLine>& lines);

  HudFonts fonts_;
  HudPass pass_;
  bool live_ = false;
  double time_ = 0.0;
  engine::PassCount counts_;
  std::string notice_;
  double noticeUntil_ = 0.0;
};

}  // namespace orv::frontend
