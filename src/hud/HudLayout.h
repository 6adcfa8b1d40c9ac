#pragma once

#include <glm/glm.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/UIElement.h"

namespace engine {
class Button;
class Engine;
class SceneObject;
class Text;
}  // namespace engine

namespace ORV {

// How the reference screen (a landscape phone) maps onto a window: one
// uniform scale that fits the reference inside the window, so a wider or
// taller window shows more canvas and anchored elements keep to its edges.
struct HudScreen {
  glm::vec2 pixels{engine::UIElement::referenceResolution};  // window, in pixels
  float scale = 1.0f;                                        // pixels per canvas unit
  glm::vec2 canvas{engine::UIElement::referenceResolution};  // window, in canvas units

  static HudScreen forWindow(glm::vec2 pixels);
  // Window pixels (origin top left, y down) to canvas units (origin bottom
  // left, y up) and back.
  glm::vec2 toCanvas(glm::vec2 windowPixel) const;
  glm::vec2 toWindow(glm::vec2 canvasPoint) const;
};

// What a HUD element does under a finger besides being a button.
enum class ControlRole {
  None,
  MoveStick,
  LookStick,
  LookPad,
  Run,
  SteerLeft,
  SteerRight,
  Throttle,
  Brake
};

// Controls are known by their object names in the HUD (MoveJoystick,
// RunButton, TrackPad, LookJoystick, SteerLeft, SteerRight, Throttle, Brake).
ControlRole controlRoleOf(std::string_view objectName);

// One laid-out UI element, in draw order (scenes in load order, objects
// depth first). Rectangles are canvas units after the elements' scales.
struct HudNode {
  static constexpr size_t kNone = static_cast<size_t>(-1);

  engine::SceneObject* object = nullptr;
  const engine::UIElement* element = nullptr;
  engine::UIRect rect;
  glm::vec2 scale{1.0f};  // the elements' scales multiplied down to this one
  float alpha = 1.0f;     // product of the canvas groups above; 0 when covered
  bool covered = false;   // hidden by a shown element that hides the rest of the HUD
  bool rays = true;       // every canvas group above blocks raycasts
  size_t parent = kNone;
  ControlRole role = ControlRole::None;
  engine::Button* button = nullptr;  // on this object, enabled

  // Something is drawn for it: a tinted background or an image.
  bool drawsBackground() const;
  // Catches a finger that lands on it (a button, a control or a drawn panel).
  bool catchesTouch() const;
};

// The HUD of the live scene, laid out for one canvas. Cheap to rebuild
// every frame; holds raw pointers, so use it within the frame it was built.
class HudLayout {
 public:
  void build(const engine::Engine& engine, glm::vec2 canvas);

  glm::vec2 canvas() const { return canvas_; }
  const std::vector<HudNode>& nodes() const { return nodes_; }
  // The node of `object`, or null when it is not laid out (inactive, no
  // element, or inside no HUD).
  const HudNode* find(const engine::SceneObject* object) const;
  // The rectangle a Text on `object` is set in: its own element's, else the
  // nearest laid-out ancestor's, else the whole canvas.
  engine::UIRect textRect(const engine::SceneObject& object) const;

  // The topmost node that catches a finger at `point`, null for none: the
  // finger then reaches the world. Invisible elements and those under a
  // canvas group that lets rays through catch nothing; a look pad catches
  // only what nothing else does.
  const HudNode* hit(glm::vec2 point) const;
  // The button a finger on `node` works: its own, else the nearest one
  // above it (a label or icon inside a button).
  static engine::Button* buttonOf(const HudNode& node, const HudLayout& layout);

 private:
  void coverHidden();

  glm::vec2 canvas_{engine::UIElement::referenceResolution};
  std::vector<HudNode> nodes_;
  std::unordered_map<const engine::SceneObject*, size_t> index_;
};

}  // namespace ORV
