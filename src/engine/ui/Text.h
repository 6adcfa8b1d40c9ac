#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine {

// A rich text UI element. `text` may carry the tags <b>, <i>,
// <color=#RRGGBB[AA]> and <size=N> (with their closing tags).
class Text : public Component {
 public:
  std::string text;
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  float fontSize = 36.0f;

  void setText(std::string value) { text = std::move(value); }
  void SetText(std::string value) { text = std::move(value); }
  void setAlpha(float a) { color.a = a; }
  void SetAlpha(float a) { color.a = a; }
  // `text` without its rich-text tags.
  std::string plainText() const { return stripRichText(text); }

  // Removes the tags named above; anything else that looks like a tag is kept
  // as written, since it is not markup the game uses.
  static std::string stripRichText(std::string_view rich);
};

}  // namespace engine
