/*
 * Strips tags through Text's static parser, so world text and UI text agree on what counts as
 * markup; the stored string keeps its tags.
 */
#include "engine/ui/WorldText.h"

#include "engine/Reflection.h"
#include "engine/ui/Text.h"

namespace engine {

std::string WorldText::plainText() const {
  return Text::stripRichText(text);
}

}  // namespace engine

ENGINE_COMPONENT(engine::WorldText, "WorldText") {
  using engine::WorldText;
  t.field("text", &WorldText::text)
      .field("color", &WorldText::color)
      .field("fontSize", &WorldText::fontSize);
  t.op("SetText", &WorldText::SetText).op("SetAlpha", &WorldText::SetAlpha);
}
