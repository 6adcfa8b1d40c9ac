#pragma once

struct ImDrawList;

namespace engine {
struct HudNode;
struct HudScreen;
class TouchControls;
}  // namespace engine

namespace orv::frontend {

struct HudFonts;

// Draws one laid-out HUD element: its tinted background (a disc for the
// sticks and round buttons, rounded panels with a drop shade under buttons,
// square bars across the window), greyed when its button cannot be pressed
// and darkened while a finger holds it, then the picture its image names (a
// stick's knob where the finger tilts it, a pedal, a padlock...).
void drawElement(ImDrawList& list, const HudFonts& fonts, const engine::HudNode& node,
                 const engine::HudScreen& screen, const engine::TouchControls& touch);

}  // namespace orv::frontend
