#pragma once

struct ImDrawList;

namespace ORV {
struct HudPiece;
class TouchControls;
}  // namespace ORV

namespace orv::frontend {

struct HudFonts;

// Draws one piece of the HUD as the headless count sees it: the element's
// background (a disc, or a rounded panel with a drop shade under buttons),
// then the picture its image names (a stick's knob where the finger tilts it,
// a pedal, a padlock...), then the text it carries.
void drawHudPiece(ImDrawList& list, const HudFonts& fonts, const ORV::HudPiece& piece,
                  const ORV::TouchControls& touch);

}  // namespace orv::frontend
