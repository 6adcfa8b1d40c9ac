#pragma once

#include <glm/glm.hpp>
#include <string>

struct ImDrawList;
struct ImFont;

namespace orv::frontend {

struct HudFonts;

// Sets a rich text (bold, italic, colour and size tags) in a box: wrapped at
// its width, each line centred, the block centred in its height. `size` is
// the base size in pixels; `alpha` fades it all; `shadow` drops a soft shade
// under the glyphs so the text reads over the world.
void drawRichText(ImDrawList& list, const HudFonts& fonts, const std::string& rich, glm::vec4 color,
                  float size, glm::vec2 topLeft, glm::vec2 extent, float alpha, bool shadow);

// The largest size up to `size` at which `text` fits `width` and `height`.
float fittingSize(ImFont* font, const char* text, float size, float width, float height);

}  // namespace orv::frontend
