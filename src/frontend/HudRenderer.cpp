/*
 * Draws the whole 2D layer of a frame through ImGui. Each draw opens an ImGui frame, fills the
 * background list from back to front with world labels, HUD pieces, debug readout, notice and ad
 * screen, lets the tools add their windows, then renders through the GL pass. Init must succeed
 * before the first draw, and the clock read at the start of a draw also times the notice and the
 * ad screen.
 */
#include "frontend/HudRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/input/ScreenSpace.h"
#include "frontend/AdScreenDraw.h"
#include "frontend/HudDraw.h"
#include "frontend/HudWidgets.h"
#include "frontend/RichTextDraw.h"
#include "hud/AdOverlay.h"
#include "hud/HudPieces.h"
#include "hud/TouchControls.h"

namespace orv::frontend {

bool HudRenderer::init(const Gl& gl, std::string& error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Set before anything can fail, so shutdown still releases the context when the pass does not
  // build.
  live_ = true;
  ImGuiIO& io = ImGui::GetIO();
  // Null names keep ImGui from writing its settings and log files to the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Faces go in first because the pass uploads the finished atlas as a texture.
  fonts_.load(io);
  return pass_.init(gl, io, error);
}

void HudRenderer::shutdown() {
  if (!live_) return;
  // The pass frees its GL objects here, so the GL context must still be current.
  pass_.shutdown();
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
  live_ = false;
}

void HudRenderer::debugToggleRect(const ORV::HudScreen& screen, glm::vec2& lo, glm::vec2& hi) {
  // A small tab at the middle of the bottom edge, clear of the sticks and
  // buttons at the corners.
  const glm::vec2 size = glm::vec2(120, 44) * screen.scale;
  // At scale 1 on 1920x1080 the tab spans (900, 1036) to (1020, 1080).
  lo = {screen.pixels.x * 0.5f - size.x * 0.5f, screen.pixels.y - size.y};
  hi = lo + size;
}

void HudRenderer::drawLines(ImDrawList& list, const engine::Camera& camera,
                            const ORV::HudScreen& screen,
                            const std::vector<engine::DebugLine>& lines) {
  const engine::CameraView view = engine::CameraView::of(camera, screen.canvas);
  const glm::vec3 eye = view.position(), forward = view.forward();
  // The floor keeps the cut points clearly in front of the eye, where projecting them does not
  // divide by a depth near zero.
  const float nearDepth = std::max(view.nearClipPlane, 0.05f);
  for (const engine::DebugLine& l : lines) {
    glm::vec3 a = l.a, b = l.b;
    const float da = glm::dot(a - eye, forward), db = glm::dot(b - eye, forward);
    // With both ends too near, nothing is visible. Past this check at most one end needs cutting,
    // so the divisors below cannot be zero.
    if (da < nearDepth && db < nearDepth) continue;
    // Cut the part behind the camera off at the near plane.
    if (da < nearDepth) a = glm::mix(a, b, (nearDepth - da) / (db - da));
    // Mirrors the cut above. For depths 3 at a and -1 at b with a near depth of 0.05, b moves
    // (0.05 + 1) / 4 = 0.2625 of the way to a, landing at depth 0.05.
    if (db < nearDepth) b = glm::mix(b, a, (nearDepth - db) / (da - db));
    const glm::vec2 sa = screen.toWindow(glm::vec2(engine::worldToScreen(view, a)));
    const glm::vec2 sb = screen.toWindow(glm::vec2(engine::worldToScreen(view, b)));
    list.AddLine(iv(sa), iv(sb), rgba(l.color), std::max(1.0f, 2.0f * screen.scale));
  }
}

void HudRenderer::showNotice(std::string text, double now, double seconds) {
  // A new notice replaces the one showing. `now` has to come from the engine's realtime clock,
  // which draw compares the end time with.
  notice_ = std::move(text);
  noticeUntil_ = now + seconds;
}

void HudRenderer::draw(const engine::Engine& engine, const ORV::HudLayout& layout,
                       const ORV::HudScreen& screen, const ORV::TouchControls& touch,
                       const ORV::AdOverlay* ad, const engine::Camera* camera,
                       const engine::SceneFrame& frame, const DebugStats* debug,
                       const std::function<void()>& panels) {
  ImGuiIO& io = ImGui::GetIO();
  // ImGui needs the size and a positive time step before NewFrame; the fixed step means its own
  // timers count frames, not real time.
  io.DisplaySize = iv(screen.pixels);
  io.DeltaTime = 1.0f / 60.0f;
  time_ = engine.time().realtime;
  ImGui::NewFrame();
  // The background list lies beneath all ImGui windows, so the tools' panels cover the HUD.
  ImDrawList& list = *ImGui::GetBackgroundDrawList();

  // World labels and the overlay's outlines, under the HUD.
  if (camera) {
    if (debug) drawLines(list, *camera, screen, frame.lines);
    for (const ORV::PlacedLabel& l : ORV::placeLabels(*camera, screen, frame.labels))
      drawRichText(list, fonts_, l.label->text, l.label->color, l.pixels, l.topLeft, l.extent, 1.0f,
                   true);
  }

  // The HUD, in draw order; a text sits in its element's rectangle.
  ORV::forEachHudPiece(engine, layout, screen, &touch,
                       [&](const ORV::HudPiece& p) { drawHudPiece(list, fonts_, p, touch); });

  if (debug) {
    char line[160];
    std::snprintf(line, sizeof line, "<b>%.0f fps</b>  %.1f ms (worst %.1f)  %zu solids",
                  debug->fps, debug->frameMs, debug->worstMs, debug->items);
    const float px = 26.0f * screen.scale;
    const glm::vec2 lo{8 * screen.scale, screen.pixels.y * 0.5f - px};
    list.AddRectFilled(iv(lo), ImVec2(lo.x + px * 17, lo.y + px * 1.6f), rgba({0, 0, 0, 0.55f}),
                       px * 0.3f);
    drawRichText(list, fonts_, line, {0.6f, 1.0f, 0.6f, 1}, px, lo, {px * 17, px * 1.6f}, 1.0f,
                 false);
  }
#ifndef NDEBUG
  {
    glm::vec2 lo, hi;
    debugToggleRect(screen, lo, hi);
    list.AddRectFilled(iv(lo), iv(hi), rgba({0, 0, 0, debug ? 0.6f : 0.3f}), (hi.y - lo.y) * 0.3f,
                       ImDrawFlags_RoundCornersTop);
    drawRichText(list, fonts_, "<b>F3</b>", {1, 1, 1, debug ? 1.0f : 0.6f}, (hi.y - lo.y) * 0.6f,
                 lo, hi - lo, 1.0f, false);
  }
#endif

  if (!notice_.empty() && time_ < noticeUntil_) {
    // Fades over its last half second.
    const float a = static_cast<float>(std::clamp((noticeUntil_ - time_) / 0.5, 0.0, 1.0));
    const float px = 34.0f * screen.scale;
    // Width is 22 text heights, 748 pixels at scale 1, but a narrower window shrinks it to leave 8
    // scaled pixels on each side.
    const glm::vec2 extent{std::min(screen.pixels.x - 16 * screen.scale, px * 22), px * 1.8f};
    const glm::vec2 lo{(screen.pixels.x - extent.x) * 0.5f, px * 0.6f};
    list.AddRectFilled(iv(lo), iv(lo + extent), rgba({0.55f, 0.08f, 0.08f, 0.85f * a}), px * 0.3f);
    drawRichText(list, fonts_, "<b>" + notice_ + "</b>", {1, 1, 1, 1}, px, lo, extent, a, true);
  }

  if (ad && ad->showing()) drawAdScreen(list, fonts_, *ad, screen, time_);
  // Windows of the tools over the game (the editor), last.
  if (panels) panels();

  ImGui::Render();
  // Passing the background list keeps the panels' windows out of the stored counts.
  counts_ = pass_.render(*ImGui::GetDrawData(), glm::ivec2(screen.pixels), &list);
}

}  // namespace orv::frontend
