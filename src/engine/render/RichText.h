#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A run of text in one style.
struct TextSpan {
  std::string text;
  glm::vec4 color{1.0f};
  float size = 36.0f;
  bool bold = false;
  bool italic = false;
  bool operator==(const TextSpan&) const = default;
};

// Splits rich text into styled runs: <b>, <i>, <color=#RRGGBB[AA]> and
// <size=N> (N absolute, +N/-N relative, N% of the current size), each closed
// by its closing tag; tags nest. Anything else that looks like a tag is text,
// as Text::stripRichText keeps it. Colours multiply the base alpha, so a
// faded text fades its coloured words too. Empty runs are dropped; line
// breaks stay in the text.
std::vector<TextSpan> parseRichText(std::string_view rich, glm::vec4 baseColor, float baseSize);

}  // namespace engine
