#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/Component.h"

namespace engine {

// A rectangle in reference pixels, origin at the bottom left of the screen.
struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(glm::vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Layout of a HUD element, relative to the nearest ancestor UIElement (or to
// the whole screen at the reference resolution). Anchors are fractions of the
// parent rectangle, (0,0) bottom left and (1,1) top right; with equal anchors
// the element has `size` and sits `offset` from the anchor point around its
// pivot; with spread anchors `size` is added to the anchored span.
class UIElement : public Component {
 public:
  // A landscape phone.
  static constexpr glm::vec2 referenceResolution{1920.0f, 1080.0f};

  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 offset{0.0f, 0.0f};
  glm::vec2 size{100.0f, 100.0f};
  // Background drawn behind the element; alpha 0 draws none.
  glm::vec4 color{1.0f, 1.0f, 1.0f, 0.0f};
  // Image drawn over the background, by asset name; empty for none.
  std::string image;
  // While shown, the rest of the HUD is hidden: only this element and what it
  // holds are drawn and take fingers, whatever the draw order (a loading
  // screen over controls that another scene brings in later).
  bool hidesHud = false;
  // Part of the picture rather than a control (a focus shot's letterbox
  // bars): drawn behind the HUD's other elements, which may lie over it
  // without crowding it.
  bool backdrop = false;

  // The rectangle inside a parent rectangle.
  UIRect rectIn(const UIRect& parent) const;
  // The rectangle on the reference screen, through the ancestor elements.
  UIRect screenRect() const;
};

}  // namespace engine
