#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/Component.h"

namespace engine {

// Text placed in the 3D world at its object's pose (labels, floating numbers).
// Takes the same rich-text tags as Text.
class WorldText : public Component {
 public:
  std::string text;
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  float fontSize = 4.0f;  // world units per line

  void setText(std::string value) { text = std::move(value); }
  void SetText(std::string value) { text = std::move(value); }
  void setAlpha(float a) { color.a = a; }
  void SetAlpha(float a) { color.a = a; }
  std::string plainText() const;
};

}  // namespace engine
