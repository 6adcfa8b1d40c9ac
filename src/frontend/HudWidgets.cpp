/*
 * Paints one HUD piece into an ImGui draw list, using plain shapes and rich text rather than
 * textures. The piece arrives with its rectangles, colours and text size already set, and
 * drawHudPiece turns them into draw calls, handing a named icon to drawIcon. Draw lists paint in
 * the order of the calls, so each later shape covers the earlier ones. The touch controls are only
 * asked what is held and how far a stick tilts, and nothing is kept here between calls.
 */
#include "frontend/HudWidgets.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/ui/Text.h"
#include "frontend/HudDraw.h"
#include "frontend/HudFonts.h"
#include "frontend/RichTextDraw.h"
#include "hud/HudLayout.h"
#include "hud/HudPieces.h"
#include "hud/TouchControls.h"

namespace orv::frontend {

namespace {

// Picks the picture by exact name, except that any name containing "background" gets the gradient.
// The order matters, as the last branch catches every other name but "action". `node.object` is
// dereferenced on each call, so it must be set.
void drawIcon(ImDrawList& list, const HudFonts& fonts, const std::string& icon,
              const ORV::HudNode& node, glm::vec2 lo, glm::vec2 hi, float alpha,
              const ORV::TouchControls& touch) {
  const glm::vec2 c = (lo + hi) * 0.5f;
  // Half the shorter side, so icons scaled by it stay centred and undistorted: a 200 by 80
  // rectangle gives r = 40.
  const float r = std::min(hi.x - lo.x, hi.y - lo.y) * 0.5f;
  const ImU32 white = rgba({1, 1, 1, 0.85f * alpha});
  const bool held = touch.held(*node.object);
  const ImU32 faint = rgba({1, 1, 1, 0.35f * alpha});
  auto label = [&](const char* text, float scale) {
    drawRichText(list, fonts, std::string("<b>") + text + "</b>", {1, 1, 1, 0.95f}, r * scale, lo,
                 hi - lo, alpha, true);
  };
  if (icon == "joystick") {
    list.AddCircle(iv(c), r * 0.96f, faint, 48, std::max(2.0f, r * 0.04f));
    glm::vec2 axes{0.0f};
    // Without axes for this stick the knob rests in the centre.
    if (auto held = touch.stickAxes(*node.object)) axes = *held;
    // Screen y runs down, so the stick's y is negated. At full tilt along an axis (1) the knob's
    // far edge reaches 0.55r + 0.38r = 0.93r, inside the ring at 0.96r.
    const glm::vec2 knob = c + glm::vec2(axes.x, -axes.y) * r * 0.55f;
    list.AddCircleFilled(iv(knob), r * 0.38f, rgba({1, 1, 1, 0.55f * alpha}), 40);
    list.AddCircle(iv(knob), r * 0.38f, white, 40, std::max(1.5f, r * 0.02f));
  } else if (icon == "pause") {
    const float h = r * 0.45f;
    list.AddRectFilled(ImVec2(c.x - r * 0.32f, c.y - h), ImVec2(c.x - r * 0.1f, c.y + h), white,
                       r * 0.05f);
    list.AddRectFilled(ImVec2(c.x + r * 0.1f, c.y - h), ImVec2(c.x + r * 0.32f, c.y + h), white,
                       r * 0.05f);
  } else if (icon == "left" || icon == "right") {
    // The sign mirrors one triangle: with r = 40, "left" puts the tip 20 pixels left of the centre
    // and the base 14 right.
    const float d = icon == "left" ? -1.0f : 1.0f;
    list.AddTriangleFilled(ImVec2(c.x + d * r * 0.5f, c.y),
                           ImVec2(c.x - d * r * 0.35f, c.y - r * 0.45f),
                           ImVec2(c.x - d * r * 0.35f, c.y + r * 0.45f), white);
  } else if (icon == "hint") {
    label("?", 1.1f);
  } else if (icon == "run") {
    label("RUN", 0.5f);
  } else if (icon == "brake" || icon == "throttle") {
    // A pedal: a dark pad with grip ridges, the brake wide, the gas tall.
    const bool brake = icon == "brake";
    const glm::vec2 half = brake ? glm::vec2(r * 0.62f, r * 0.5f) : glm::vec2(r * 0.4f, r * 0.68f);
    // Raised to leave room for the word beneath: in a square with r = 100 the brake pad ends 40
    // below the centre, leaving a 60 pixel strip.
    const glm::vec2 mid = c - glm::vec2(0, r * 0.1f);
    const glm::vec4 pad = held ? glm::vec4(0.35f, 0.35f, 0.38f, alpha)
                               : glm::vec4(0.16f, 0.16f, 0.18f, 0.92f * alpha);
    list.AddRectFilled(iv(mid - half), iv(mid + half), rgba(pad), r * 0.12f);
    list.AddRect(iv(mid - half), iv(mid + half), white, r * 0.12f, 0, std::max(1.5f, r * 0.04f));
    for (int i = 1; i < 5; ++i) {
      // Ridges sit at the inner fifths, since 0 and 5 would fall on the pad's edges: a pad 100
      // tall gets them at 20, 40, 60 and 80.
      const float y = mid.y - half.y + half.y * 2 * static_cast<float>(i) / 5;
      list.AddLine(ImVec2(mid.x - half.x * 0.7f, y), ImVec2(mid.x + half.x * 0.7f, y), faint,
                   std::max(1.5f, r * 0.05f));
    }
    drawRichText(list, fonts, brake ? "<b>BRAKE</b>" : "<b>GAS</b>", {1, 1, 1, 0.95f}, r * 0.22f,
                 {lo.x, mid.y + half.y}, {hi.x - lo.x, hi.y - mid.y - half.y}, alpha, true);
  } else if (icon == "lock") {
    // A padlock: the shackle's arch over a body with a keyhole.
    const glm::vec2 body{r * 0.55f, r * 0.42f};
    const glm::vec2 mid = c + glm::vec2(0, r * 0.2f);
    // With y running down, the angles from pi to 2 pi sweep the upper half of the circle, ending
    // on the body's top edge.
    list.PathArcTo(ImVec2(mid.x, mid.y - body.y), r * 0.34f, 3.14159265f, 2 * 3.14159265f, 24);
    list.PathStroke(white, 0, std::max(2.0f, r * 0.13f));
    list.AddRectFilled(iv(mid - body), iv(mid + body), white, r * 0.1f);
    list.AddCircleFilled(ImVec2(mid.x, mid.y - body.y * 0.15f), r * 0.1f,
                         rgba({0.2f, 0.2f, 0.25f, alpha}), 16);
    // The slot starts inside the circle above, so the two read as one keyhole.
    list.AddRectFilled(ImVec2(mid.x - r * 0.04f, mid.y - body.y * 0.1f),
                       ImVec2(mid.x + r * 0.04f, mid.y + body.y * 0.55f),
                       rgba({0.2f, 0.2f, 0.25f, alpha}));
  } else if (icon == "back") {
    // An arrow pointing back.
    const float t = std::max(2.0f, r * 0.16f);
    list.AddLine(ImVec2(c.x - r * 0.45f, c.y), ImVec2(c.x + r * 0.45f, c.y), white, t);
    list.AddLine(ImVec2(c.x - r * 0.5f, c.y), ImVec2(c.x - r * 0.1f, c.y - r * 0.4f), white, t);
    list.AddLine(ImVec2(c.x - r * 0.5f, c.y), ImVec2(c.x - r * 0.1f, c.y + r * 0.4f), white, t);
  } else if (icon == "logo") {
    // Sized by the height instead of r: a rectangle 100 tall gives 62 pixel letters, however
    // narrow it is.
    drawRichText(list, fonts, "<b>ORV</b>", {1.0f, 0.82f, 0.25f, 1}, (hi.y - lo.y) * 0.62f, lo,
                 hi - lo, alpha, true);
  } else if (icon.find("background") != std::string::npos) {
    // No picture ships with the game: a calm gradient stands in.
    list.AddRectFilledMultiColor(
        iv(lo), iv(hi), rgba({0.16f, 0.22f, 0.45f, alpha}), rgba({0.16f, 0.22f, 0.45f, alpha}),
        rgba({0.35f, 0.18f, 0.42f, alpha}), rgba({0.35f, 0.18f, 0.42f, alpha}));
  } else if (icon != "action" && node.element->color.a <= 0.0f) {
    // Some other picture without a tint: its frame, so the spot reads.
    list.AddRect(iv(lo), iv(hi), faint, std::min(hi.x - lo.x, hi.y - lo.y) * 0.12f, 0, 2.0f);
  }
}

}  // namespace

// The node and the text are tested separately, so a piece may have either, both or neither. The
// fill's colour is used as given, while the icon and the text each take their own alpha.
void drawHudPiece(ImDrawList& list, const HudFonts& fonts, const ORV::HudPiece& p,
                  const ORV::TouchControls& touch) {
  if (p.node) {
    const ORV::HudFill& f = p.fill;
    if (f.shape == ORV::HudFill::Shape::Disc) {
      // A fixed segment count keeps ImGui from choosing one by radius, so the disc's triangles
      // don't vary with its size.
      list.AddCircleFilled(iv((p.lo + p.hi) * 0.5f),
                           std::min(p.hi.x - p.lo.x, p.hi.y - p.lo.y) * 0.5f, rgba(f.color),
                           ORV::HudFill::kDiscSegments);
    } else if (f.shape == ORV::HudFill::Shape::Rect) {
      if (f.dropShadow)
        list.AddRectFilled(iv(f.shadowLo), iv(f.shadowHi), rgba(f.shadowColor), f.rounding);
      list.AddRectFilled(iv(p.lo), iv(p.hi), rgba(f.color), f.rounding);
    }
    // An empty name must stop here, or drawIcon's last branch would outline an untinted element.
    if (!p.icon.empty()) drawIcon(list, fonts, p.icon, *p.node, p.lo, p.hi, p.alpha, touch);
  }
  if (p.text)
    drawRichText(list, fonts, p.text->text, p.text->color, p.textPixels, p.textLo,
                 p.textHi - p.textLo, p.textAlpha, true);
}

}  // namespace orv::frontend
