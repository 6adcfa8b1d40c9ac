#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "frontend/Gl.h"
#include "frontend/SceneRenderer.h"
#include "platform/render/HudLayout.h"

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

// Draws the HUD (panels, buttons, icons, rich texts), the world's labels and
// the ad overlay with Dear ImGui's draw lists, and renders the lists itself.
class HudRenderer {
 public:
  bool init(const Gl& gl, std::string& error);
  void shutdown();

  void draw(const engine::Engine& engine, const engine::HudLayout& layout,
            const engine::HudScreen& screen, const engine::TouchControls& touch,
            const engine::AdOverlay* ad, const engine::Camera* camera,
            const std::vector<WorldLabel>& labels);

 private:
  struct Piece;
  void drawRich(ImDrawList& list, const std::string& rich, glm::vec4 color, float size,
                glm::vec2 topLeft, glm::vec2 extent, float alpha, bool shadow);
  void drawIcon(ImDrawList& list, const std::string& image, const engine::HudNode& node,
                glm::vec2 lo, glm::vec2 hi, float alpha, const engine::TouchControls& touch);
  void drawAd(ImDrawList& list, const engine::AdOverlay& ad, const engine::HudScreen& screen);
  void render(ImDrawData& data, glm::ivec2 pixels);

  const Gl* gl_ = nullptr;
  GLuint program_ = 0, fontTexture_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLint uProj_ = -1, uTexture_ = -1;
  ImFont* regular_ = nullptr;
  ImFont* bold_ = nullptr;
  double time_ = 0.0;
};

}  // namespace orv::frontend
