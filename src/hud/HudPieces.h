#pragma once

#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawPlan.h"
#include "engine/render/SceneDraw.h"
#include "hud/HudLayout.h"

namespace engine {
class Camera;
class Engine;
class Text;
}  // namespace engine

namespace ORV {

class TouchControls;

// What the HUD draws, decided once for the window's renderer and for the
// headless count of its draw calls and triangles, so that the two cannot
// tell different stories about one frame.

// The name of a HUD image: the file name of its path ("ui/joystick" is
// "joystick").
std::string hudIconName(std::string_view image);
// Icons drawn on a disc rather than a rounded rectangle.
bool hudRoundIcon(std::string_view icon);

// The background of an element, in window pixels.
struct HudFill {
  static constexpr int kDiscSegments = 48;
  enum class Shape { None, Disc, Rect };
  Shape shape = Shape::None;
  glm::vec4 color{0.0f};  // its alpha the element's too
  float rounding = 0.0f;  // a rectangle's corners
  // A button's shadow: the same shape a little lower, under it.
  bool dropShadow = false;
  glm::vec2 shadowLo{0.0f}, shadowHi{0.0f};
  glm::vec4 shadowColor{0.0f};
};

// One object of the HUD in draw order: its element's background and image,
// then the text it carries (either may be missing).
struct HudPiece {
  const engine::SceneObject* object = nullptr;
  const HudNode* node = nullptr;  // laid out and shown; null for a text alone
  glm::vec2 lo{0.0f}, hi{0.0f};   // the element, window pixels (y down)
  float alpha = 0.0f;             // the element's, dimmed when it cannot be pressed
  HudFill fill;
  std::string icon;  // its image's name; empty for none
  const engine::Text* text = nullptr;
  glm::vec2 textLo{0.0f}, textHi{0.0f};
  float textPixels = 0.0f;  // the font's size on screen
  float textAlpha = 0.0f;
};
// Every piece of the HUD in draw order (`touch`, when given, darkens held
// controls).
void forEachHudPiece(const engine::Engine& engine, const HudLayout& layout, const HudScreen& screen,
                     const TouchControls* touch, const std::function<void(const HudPiece&)>& fn);

// A world label where the HUD sets it: its box in window pixels and its size.
struct PlacedLabel {
  const engine::WorldLabel* label = nullptr;
  glm::vec2 topLeft{0.0f}, extent{0.0f};
  float pixels = 0.0f;
};
// The labels in front of `camera` and near enough the window to show.
std::vector<PlacedLabel> placeLabels(const engine::Camera& camera, const HudScreen& screen,
                                     const std::vector<engine::WorldLabel>& labels);

// The triangles of the shapes as the HUD's renderer tessellates them:
// anti-aliased fills with a fringe around their outline, glyphs as quads.
namespace hud_triangles {
// A filled rectangle; round corners take more points the larger they are.
size_t rect(float rounding);
// A filled convex outline of `points` points.
size_t fill(int points);
// A stroke of `segments` segments: a whole-pixel width draws from the
// atlas's line texture, two triangles a segment; other widths six.
size_t stroke(int segments, float thickness);
// A rectangle's outline with round corners.
size_t outline(float rounding, float thickness);
}  // namespace hud_triangles

// The HUD pass: its program and buffers, then a texture and a draw for each
// command (everything the HUD draws shares the font atlas, so it is one
// command while anything shows).
engine::PassCount hudPass(size_t commands, size_t triangles);

// The HUD pass of the frame as the window's renderer draws it on `screen`:
// the world's labels (seen from `camera`), then the HUD's pieces.
engine::PassCount countHud(const engine::Engine& engine, const HudLayout& layout,
                           const HudScreen& screen, const engine::Camera* camera,
                           const engine::SceneFrame& frame);

}  // namespace ORV
