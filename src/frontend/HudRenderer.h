#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "frontend/Gl.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/HudLayout.h"
#include "engine/render/SceneDraw.h"

struct ImFont;
struct ImDrawList;
struct ImDrawData;

namespace engine {
class AdOverlay;
class Camera;
class Engine;
class TouchControls;
}  // namespace engine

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

  void draw(const engine::Engine& engine, const engine::HudLayout& layout,
            const engine::HudScreen& screen, const engine::TouchControls& touch,
            const engine::AdOverlay* ad, const engine::Camera* camera,
            const engine::SceneFrame& frame, const DebugStats* debug);

  // What the last draw issued.
  const engine::PassCount& counts() const { return counts_; }

  // A line across the top of the HUD for `seconds` of real time from `now`,
  // over the game's own HUD (what the player must know, such as a save that
  // failed).
  void showNotice(std::string text, double now, double seconds);
  const std::string& notice() const { return notice_; }

  // The debug overlay's on-screen switch (debug builds), in window pixels.
  static void debugToggleRect(const engine::HudScreen& screen, glm::vec2& lo, glm::vec2& hi);

 private:
  struct Piece;
  void drawRich(ImDrawList& list, const std::string& rich, glm::vec4 color, float size,
                glm::vec2 topLeft, glm::vec2 extent, float alpha, bool shadow);
  void drawIcon(ImDrawList& list, const std::string& image, const engine::HudNode& node,
                glm::vec2 lo, glm::vec2 hi, float alpha, const engine::TouchControls& touch);
  void drawLines(ImDrawList& list, const engine::Camera& camera, const engine::HudScreen& screen,
                 const std::vector<engine::DebugLine>& lines);
  void drawAd(ImDrawList& list, const engine::AdOverlay& ad, const engine::HudScreen& screen);
  void render(ImDrawData& data, glm::ivec2 pixels);

  const Gl* gl_ = nullptr;
  GLuint program_ = 0, fontTexture_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLint uProj_ = -1, uTexture_ = -1;
  ImFont* regular_ = nullptr;
  ImFont* bold_ = nullptr;
  double time_ = 0.0;
  engine::PassCount counts_;
  std::string notice_;
  double noticeUntil_ = 0.0;
};

}  // namespace orv::frontend
