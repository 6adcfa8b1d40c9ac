/*
 * Works out what the HUD shows in a frame, in window pixels, and how many triangles that takes.
 * forEachHudPiece() joins scene objects with their nodes in an already built HudLayout and hands
 * on fill, icon and text; placeLabels() projects the world's labels. countHud() runs both and adds
 * up the shapes with the formulas in hud_triangles. Those formulas and the proportions in icon()
 * have to change together with the drawing they describe, or the count drifts from it.
 */
#include "hud/HudPieces.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/input/ScreenSpace.h"
#include "engine/render/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "hud/TouchControls.h"

namespace ORV {

namespace {

// Character labels, in canvas units.
constexpr float kCharacterLabelSize = 26.0f;

// A colour whose alpha rounds to nothing in eight bits is not drawn at all.
bool drawn(float alpha) {
  // The half does the rounding: 0.002 gives 1.01 and is drawn, 0.0019 gives 0.98 and is not.
  return std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f >= 1.0f;
}

size_t glyphs(std::string_view text) {
  size_t n = 0;
  for (const char c : text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte letter counts once, at
    // its first byte.
    const auto u = static_cast<unsigned char>(c);
    // One a code point, none for white space.
    if ((u & 0xC0) != 0x80 && c != ' ' && c != '\t' && c != '\n' && c != '\r') ++n;
  }
  return n;
}

// A rich text as the renderer sets it: each glyph once, and once more in
// black a little below and to the right when it has a shadow.
size_t richText(const std::string& rich, glm::vec4 color, float size, float alpha, bool shadow) {
  if (size < 1.0f || alpha <= 0.0f) return 0;
  size_t n = 0;
  for (const engine::TextSpan& span : engine::parseRichText(rich, color, size)) {
    const float a = span.color.a * alpha;
    // The shadow has 0.55 of the glyph's alpha and can vanish first: at 0.003 the glyph still
    // counts and its shadow does not. Two letters with a visible shadow make 2 * 2 * 2 = 8
    // triangles.
    const size_t quads = (drawn(a) ? 1 : 0) + (shadow && drawn(a * 0.55f) ? 1 : 0);
    n += 2 * quads * glyphs(span.text);
  }
  return n;
}

// The shapes of each of the HUD renderer's icons.
size_t icon(const HudPiece& p) {
  namespace t = hud_triangles;
  // One test at 0.35 of the element's alpha decides for the icon as a whole.
  if (!drawn(0.35f * p.alpha)) return 0;
  const std::string& name = p.icon;
  // Half the shorter side, so line widths grow with the icon down to a floor. The width matters
  // because stroke() charges fractional ones more: a joystick with r 50 takes 48 segments at 2
  // pixels (96), a disc (118) and 40 segments at 1.5 pixels (240), 454 in all.
  const float r = std::min(p.hi.x - p.lo.x, p.hi.y - p.lo.y) * 0.5f;
  const auto label = [&](const char* text, float size) {
    return richText(std::string("<b>") + text + "</b>", {1, 1, 1, 0.95f}, size, p.alpha, true);
  };
  if (name == "joystick")
    return t::stroke(48, std::max(2.0f, r * 0.04f)) + t::fill(40) +
           t::stroke(40, std::max(1.5f, r * 0.02f));
  if (name == "pause") return 2 * t::rect(r * 0.05f);
  if (name == "left" || name == "right") return t::fill(3);
  if (name == "hint") return label("?", r * 1.1f);
  if (name == "run") return label("RUN", r * 0.5f);
  if (name == "brake" || name == "throttle")
    return t::rect(r * 0.12f) + t::outline(r * 0.12f, std::max(1.5f, r * 0.04f)) +
           4 * t::stroke(1, std::max(1.5f, r * 0.05f)) +
           label(name == "brake" ? "BRAKE" : "GAS", r * 0.22f);
  if (name == "lock")
    return t::stroke(24, std::max(2.0f, r * 0.13f)) + t::rect(r * 0.1f) + t::fill(16) +
           t::rect(0.0f);
  if (name == "back") return 3 * t::stroke(1, std::max(2.0f, r * 0.16f));
  if (name == "logo")
    return richText("<b>ORV</b>", {1.0f, 0.82f, 0.25f, 1}, (p.hi.y - p.lo.y) * 0.62f, p.alpha,
                    true);
  if (name.find("background") != std::string::npos) return t::rect(0.0f);
  // An unnamed image on an element without a tint counts as an outline; with a tint, its fill is
  // already counted elsewhere. This reads p.node, so icon() may be called only for a piece that
  // has one.
  if (name != "action" && p.node->element->color.a <= 0.0f)
    return t::outline(std::min(p.hi.x - p.lo.x, p.hi.y - p.lo.y) * 0.12f, 2.0f);
  return 0;
}

}  // namespace

// A path without a slash is returned whole, and one ending in a slash gives an empty name, which
// callers treat as no icon.
std::string hudIconName(std::string_view image) {
  const size_t slash = image.find_last_of('/');
  return std::string(slash == std::string_view::npos ? image : image.substr(slash + 1));
}

bool hudRoundIcon(std::string_view icon) {
  return icon == "joystick" || icon == "run" || icon == "action" || icon == "hint" ||
         icon == "pause" || icon == "left" || icon == "right";
}

void forEachHudPiece(const engine::Engine& engine, const HudLayout& layout, const HudScreen& screen,
                     const TouchControls* touch, const std::function<void(const HudPiece&)>& fn) {
  engine.forEachObject(
      [&](engine::SceneObject& o) {
        if (o.destroying()) return;
        HudPiece p;
        p.object = &o;
        const HudNode* node = layout.find(&o);
        // A covered node has alpha 0 and fails here, leaving p.node null; the object's text is
        // decided separately below.
        if (node && node->alpha > 0.0f && node->rect.width > 0 && node->rect.height > 0) {
          p.node = node;
          // Canvas y points up and window y down, so the top edge in canvas units becomes the
          // smaller y of `lo`.
          p.lo = screen.toWindow({node->rect.x, node->rect.y + node->rect.height});
          p.hi = screen.toWindow({node->rect.x + node->rect.width, node->rect.y});
          const engine::UIElement& e = *node->element;
          float a = node->alpha;
          glm::vec4 color = e.color;
          if (node->button && !node->button->pressable()) {
            // The tint goes 60% of the way to grey. Its alpha falls to 0.6 here and by 0.7 through
            // `a`, 0.42 together, while the icon gets the 0.7 alone.
            color = glm::vec4(glm::mix(glm::vec3(color), glm::vec3(0.5f), 0.6f), color.a * 0.6f);
            a *= 0.7f;
          } else if (touch && touch->held(o)) {
            color = glm::vec4(glm::vec3(color) * 0.75f, std::min(1.0f, color.a + 0.2f));
          }
          p.alpha = a;
          // Set before the fill, whose shape depends on the icon's name. An element without a tint
          // still gets its icon.
          if (!e.image.empty()) p.icon = hudIconName(e.image);
          if (color.a > 0.0f) {
            HudFill& f = p.fill;
            f.color = {glm::vec3(color), color.a * a};
            if (hudRoundIcon(p.icon)) {
              f.shape = HudFill::Shape::Disc;
            } else {
              f.shape = HudFill::Shape::Rect;
              // Panels and bars that reach across the window (a letterbox)
              // keep square corners.
              const float w = p.hi.x - p.lo.x, h = p.hi.y - p.lo.y;
              // In a 1000 by 500 window a 700 by 350 panel and a 1000 by 40 bar stay square, while
              // a 200 by 50 button is rounded by 9 pixels.
              const bool panel = (w > screen.pixels.x * 0.6f && h > screen.pixels.y * 0.6f) ||
                                 w >= screen.pixels.x * 0.98f || h >= screen.pixels.y * 0.98f;
              f.rounding = panel ? 0.0f : std::min(w, h) * 0.18f;
              if (node->button) {
                f.dropShadow = true;
                f.shadowLo = {p.lo.x, p.lo.y + h * 0.05f};
                f.shadowHi = {p.hi.x, p.hi.y + h * 0.05f};
                f.shadowColor = {0, 0, 0, 0.25f * color.a * a};
              }
            }
          }
        }
        if (auto* t = o.getComponent<engine::Text>(); t && t->enabled() && !t->text.empty()) {
          const engine::UIRect r = layout.textRect(o);
          const HudNode* at = node;
          // A text on an object without a node takes its scale from the nearest ancestor that has
          // one, the same node textRect() finds.
          for (const engine::SceneObject* q = &o; !at && q; q = q->parent()) at = layout.find(q);
          const float scale = at ? std::min(at->scale.x, at->scale.y) : 1.0f;
          // The covered flag must be asked here, because the text's alpha is taken from the canvas
          // groups and not from the node that coverHidden() set to 0.
          if (r.width > 0 && r.height > 0 && scale > 0.01f && !(at && at->covered)) {
            p.text = t;
            p.textLo = screen.toWindow({r.x, r.y + r.height});
            p.textHi = screen.toWindow({r.x + r.width, r.y});
            // Font size 20 at screen scale 1.5 and element scale 2 is set at 60 pixels.
            p.textPixels = t->fontSize * screen.scale * scale;
            p.textAlpha = engine::CanvasGroup::effectiveAlpha(o);
          }
        }
        if (p.node || p.text) fn(p);
      },
      false);
}

std::vector<PlacedLabel> placeLabels(const engine::Camera& camera, const HudScreen& screen,
                                     const std::vector<engine::WorldLabel>& labels) {
  std::vector<PlacedLabel> out;
  const engine::CameraView view = engine::CameraView::of(camera, screen.canvas);
  // The height the camera sees at depth 1. At a field of view of 90 degrees it is 2, so a label
  // 0.5 high at depth 5 fills 0.5 / 10 of a 1000 pixel window, 50 pixels.
  const float perDepth = 2.0f * std::tan(glm::radians(view.fieldOfView) * 0.5f);
  for (const engine::WorldLabel& l : labels) {
    const glm::vec3 s = worldToScreen(view, l.position);
    // Must come before the position is used, as a point behind the camera can still project into
    // the window.
    if (s.z <= view.nearClipPlane || s.z > view.farClipPlane) continue;
    const glm::vec2 at = screen.toWindow(glm::vec2(s));
    // The margin of 200 pixels keeps labels whose point is just outside but whose box may reach
    // in.
    if (at.x < -200 || at.y < -200 || at.x > screen.pixels.x + 200 || at.y > screen.pixels.y + 200)
      continue;
    const float px =
        l.worldHeight > 0
            ? std::clamp(l.worldHeight / (s.z * perDepth) * screen.pixels.y, 10.0f, 200.0f)
            : kCharacterLabelSize * screen.scale;
    // At 20 pixels the box is 320 by 60. A label standing above its point is raised by 25, so its
    // lower edge lies 5 pixels below that point.
    const glm::vec2 extent{px * 16, px * 3};
    // Names stand on the head; texts centre on their point.
    const glm::vec2 centre = l.above ? at - glm::vec2(0, px * 1.25f) : at;
    // Keeps the address of an entry in `labels`, so the result must not outlive that vector or a
    // change to it.
    out.push_back({&l, centre - extent * 0.5f, extent, px});
  }
  return out;
}

namespace hud_triangles {

size_t rect(float rounding) {
  if (rounding <= 0.0f) return 2;
  // The points a corner's arc takes, by its radius in pixels.
  const int perCorner = rounding <= 1.0f    ? 2
                        : rounding <= 3.0f  ? 3
                        : rounding <= 8.0f  ? 4
                        : rounding <= 15.0f ? 5
                        : rounding < 35.0f  ? 7
                                            : 13;
  // A rounding of 5 takes 4 points a corner, 16 in all, and so 3 * 16 - 2 = 46 triangles.
  return fill(4 * perCorner);
}

size_t fill(int points) {
  // The inside as a fan, and a band of two triangles an edge that fades the
  // outline out.
  return points < 3 ? 0 : static_cast<size_t>(3 * points - 2);
}

size_t stroke(int segments, float thickness) {
  // The small slack lets a width computed as a fraction of the icon's size pass as whole despite
  // float error. Ten segments cost 20 triangles at width 2 and 60 at 1.5.
  const bool whole = std::abs(thickness - std::round(thickness)) <= 1e-5f;
  return static_cast<size_t>(std::max(segments, 0)) * (whole ? 2 : 6);
}

size_t outline(float rounding, float thickness) {
  // As many segments as the filled shape has points.
  const int points = rounding <= 0.0f ? 4 : static_cast<int>(rect(rounding) + 2) / 3;
  return stroke(points, thickness);
}

}  // namespace hud_triangles

engine::PassCount hudPass(size_t commands, size_t triangles) {
  return {commands, triangles, 2 + commands};
}

engine::PassCount countHud(const engine::Engine& engine, const HudLayout& layout,
                           const HudScreen& screen, const engine::Camera* camera,
                           const engine::SceneFrame& frame) {
  namespace t = hud_triangles;
  size_t triangles = 0;
  // Without a camera the world's labels add nothing.
  if (camera)
    for (const PlacedLabel& l : placeLabels(*camera, screen, frame.labels))
      triangles += richText(l.label->text, l.label->color, l.pixels, 1.0f, true);
  forEachHudPiece(engine, layout, screen, nullptr, [&](const HudPiece& p) {
    if (p.node) {
      const HudFill& f = p.fill;
      if (f.shape == HudFill::Shape::Disc && drawn(f.color.a))
        triangles += t::fill(HudFill::kDiscSegments);
      if (f.shape == HudFill::Shape::Rect) {
        // The shadow repeats the button's rectangle and costs the same, but has its own alpha and
        // can drop out alone.
        if (f.dropShadow && drawn(f.shadowColor.a)) triangles += t::rect(f.rounding);
        if (drawn(f.color.a)) triangles += t::rect(f.rounding);
      }
      if (!p.icon.empty()) triangles += icon(p);
    }
    if (p.text) triangles += richText(p.text->text, p.text->color, p.textPixels, p.textAlpha, true);
  });
  return hudPass(triangles > 0 ? 1 : 0, triangles);
}

}  // namespace ORV
