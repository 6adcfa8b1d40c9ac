/*
 * On every 30th frame the scene is gathered and planned for a fixed phone screen, and its draw
 * calls and triangles go into running figures. lateFrame() drives this through sample(), which
 * refills frame_ and layout_. The unbatched cost is worked out from that same frame_, so sample()
 * has to run first. Findings over the budget are logged as errors, and state() gives the largest
 * and mean values.
 */
#include "hud/DrawBudgetCheck.h"

#include <algorithm>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "hud/HudPieces.h"

namespace ORV {

void DrawBudgetCheck::Figure::add(size_t v) {
  max = std::max(max, v);
  sum += static_cast<double>(v);
}

engine::FrameCounts countPhoneFrame(const engine::Engine& engine, const engine::SceneFrame& frame,
                                    HudLayout& layout) {
  const HudScreen screen = HudScreen::forWindow(kPhone);
  // Overwrites the caller's layout with one for the phone's canvas, which the HUD count below then
  // works on.
  layout.build(engine, screen.canvas);
  const engine::Camera* camera = engine::Camera::main();
  const engine::PassCount hud = countHud(engine, layout, screen, camera, frame);
  // A phone's page may draw the world at a share of the screen and stretch
  // it: counted always.
  if (!camera) return frameCounts(engine::DrawPlan{}, hud, engine::kStretchPass);
  const engine::FrameView view = frameView(*camera, frame.light, kPhone.x / kPhone.y);
  return frameCounts(planFrame(frame.items, view), hud, engine::kStretchPass);
}

engine::FrameCounts DrawBudgetCheck::sample() {
  gatherScene(engine_, frame_, false);
  return countPhoneFrame(engine_, frame_, layout_);
}

void DrawBudgetCheck::lateFrame() {
  if (engine_.time().frame % kEveryFrames != 0) return;
  const engine::FrameCounts counts = sample();
  ++samples_;
  drawCalls_.add(counts.drawCalls());
  triangles_.add(counts.triangles());
  // What one draw call an item cost: every item in colour, every opaque
  // caster in the shadow, the sky and the HUD.
  size_t items = 0, tris = 0;
  for (const engine::DrawItem& item : frame_.items.items()) {
    const size_t t = trianglesOf(item);
    // Ten items of which four cast come to 14 unbatched calls. Planes and items with alpha under
    // 0.99 count once.
    const bool casts =
        item.castsShadow && item.color.a >= 0.99f && item.mesh != engine::Mesh::Plane;
    items += casts ? 2 : 1;
    tris += casts ? 2 * t : t;
  }
  unbatchedDrawCalls_.add(items + counts.sky.drawCalls + counts.hud.drawCalls);
  unbatchedTriangles_.add(tris + counts.sky.triangles);
  for (const std::string& finding : engine::overBudget(counts, budget_)) {
    char at[48];
    std::snprintf(at, sizeof at, "%.2f", engine_.time().time);
    engine_.log().error("draw budget: at " + std::string(at) + " s, " + finding);
  }
}

nlohmann::json DrawBudgetCheck::state() const {
  auto figure = [&](const Figure& f) {
    // Before the first sample the mean is reported as 0 instead of dividing by zero.
    return nlohmann::json{{"max", f.max},
                          {"mean", samples_ ? f.sum / static_cast<double>(samples_) : 0.0}};
  };
  return {
      {"samples", samples_},
      {"screen", {kPhoneScreen.x, kPhoneScreen.y}},
      {"drawCalls", figure(drawCalls_)},
      {"triangles", figure(triangles_)},
      {"unbatched",
       {{"drawCalls", figure(unbatchedDrawCalls_)}, {"triangles", figure(unbatchedTriangles_)}}}};
}

}  // namespace ORV
