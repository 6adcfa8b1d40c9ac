// The editor's gizmo on the selection (its handles found on screen, grabbed
// and dragged to move, turn or scale along an axis or over the ground) and
// the outline of what is selected.

#include "frontend/EditorWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/camera/Camera.h"
#include "engine/input/ScreenSpace.h"
#include "engine/render/SceneDraw.h"
#include "frontend/EditorPanels.h"
#include "hud/HudLayout.h"

namespace orv::frontend {

using Json = nlohmann::json;

namespace {

// World directions of the handles: X, Y and Z.
const glm::vec3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The distance from `p` to the segment a-b.
float toSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  // Clamping t keeps the nearest point on the segment instead of the endless line. With a = (0,0),
  // b = (10,0) and p = (15,0), t is 150/100, clamped to 1, so the distance is 5. When a equals b,
  // t is 0 and the distance is to that one point.
  const glm::vec2 ab = b - a;
  const float t =
      glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

}  // namespace

// Finds the handles in window pixels, y down, for grabbing and drawing alike. False when nothing
// is selected or when the centre or a tip is not beyond the near plane; the outputs may then be
// half filled and must not be used.
bool EditorWindow::gizmoOf(const engine::CameraView& view, const ORV::HudScreen& screen,
                           glm::vec2& centre, glm::vec2 ends[3], float& length) const {
  engine::SceneObject* sel = session_ ? session_->selected() : nullptr;
  if (!sel) return false;
  const glm::vec3 at = sel->position();
  const glm::vec3 eye = view.position();
  // As long on screen wherever the object stands.
  length = std::max(0.05f, glm::length(at - eye) * 0.15f);
  // worldToScreen measures y from the bottom of the window, the mouse and ImGui from the top,
  // hence the flip.
  auto toWindow = [&](glm::vec3 world, glm::vec2& out) {
    const glm::vec3 s = engine::worldToScreen(view, world);
    out = {s.x, screen.pixels.y - s.y};
    return s.z > view.nearClipPlane;
  };
  if (!toWindow(at, centre)) return false;
  for (int i = 0; i < 3; ++i)
    if (!toWindow(at + kAxes[i] * length, ends[i])) return false;
  return true;
}

bool EditorWindow::grabGizmo(glm::vec2 pixel, const ORV::HudScreen& screen,
                             const engine::Camera* camera) {
  engine::CameraView view;
  glm::vec2 centre, ends[3];
  float length = 0;
  if (!viewOf(camera, screen, view) || !gizmoOf(view, screen, centre, ends, length)) return false;
  // Pixels within which a press counts as a hit, never below 10 however small the screen scale.
  const float reach = 10.0f * std::max(1.0f, screen.scale);
  int axis = -1;
  float best = reach;
  // All three handles start at the centre, so a press within reach of it could hit each of them.
  // Such a press is left out here and goes to the centre handle, axis -1.
  for (int i = 0; i < 3; ++i)
    if (const float d = toSegment(pixel, centre, ends[i]);
        d < best && glm::length(pixel - centre) > reach) {
      best = d;
      axis = i;
    }
  if (axis < 0 && glm::length(pixel - centre) > reach) return false;
  engine::SceneObject* sel = session_->selected();
  // The drag works from this snapshot, not from the last frame's result, so rounding does not pile
  // up. The position is kept in world space, rotation and scale are the object's local ones.
  grab_ = {true,
           axis,
           pixel,
           centre,
           axis >= 0 ? ends[axis] : centre,
           length,
           sel->position(),
           sel->localRotation(),
           sel->localScale()};
  return true;
}

void EditorWindow::dragGizmo(glm::vec2 pixel, const ORV::HudScreen& screen,
                             const engine::Camera* camera) {
  engine::SceneObject* sel = session_->selected();
  engine::CameraView view;
  if (!sel || !viewOf(camera, screen, view)) return;
  const glm::vec2 d = grab_.end - grab_.centre;
  // The mouse's way along the handle as a share of its length on screen. For a handle from
  // (100,100) to (200,100), a drag 50 pixels right gives 5000/10000 = 0.5. A handle pointing
  // almost at the eye is a pixel long or less and gives 0 rather than a huge step.
  const float along = glm::dot(d, d) > 1 ? glm::dot(pixel - grab_.from, d) / glm::dot(d, d) : 0.0f;
  std::string key;
  Json value;
  if (tool_ == Tool::Move) {
    glm::vec3 world = grab_.position;
    if (grab_.axis >= 0) {
      world += kAxes[grab_.axis] * grab_.length * along;
    } else {
      // The centre: over the ground plane, at the object's height.
      glm::vec3 o, dir, o0, dir0;
      engine::screenRay(view, {pixel.x, screen.pixels.y - pixel.y}, o, dir);
      engine::screenRay(view, {grab_.from.x, screen.pixels.y - grab_.from.y}, o0, dir0);
      // A ray nearly level with the ground would divide by almost zero and fling the object away,
      // so this move is ignored.
      if (std::fabs(dir.y) < 1e-4f || std::fabs(dir0.y) < 1e-4f) return;
      const float h = grab_.position.y;
      // Both rays are cut at height h: from o.y = 10 down to h = 0 with dir.y = -0.5 the factor is
      // 20. Adding only the difference of the two hits keeps the object from jumping to the
      // cursor.
      const glm::vec3 now = o + dir * ((h - o.y) / dir.y), then = o0 + dir0 * ((h - o0.y) / dir0.y);
      world += now - then;
    }
    glm::vec3 local = world;
    // The edited value is relative to the parent, so the world point goes through the inverse of
    // the parent's matrix.
    if (sel->parent())
      local = glm::vec3(glm::inverse(sel->parent()->localToWorld()) * glm::vec4(world, 1));
    key = "position";
    value = Json::array({local.x, local.y, local.z});
  } else if (tool_ == Tool::Turn) {
    const glm::vec3 axis = grab_.axis >= 0 ? kAxes[grab_.axis] : glm::vec3(0, 1, 0);
    // In radians: 100 pixels sideways turn by 1, about 57 degrees.
    const float angle = (pixel.x - grab_.from.x) * 0.01f;
    // The turn multiplies from the left, so it comes after the grabbed rotation and its axis does
    // not tilt with the object.
    const glm::vec3 e = engine::toEulerDegrees(glm::angleAxis(angle, axis) * grab_.rotation);
    key = "rotation";
    value = Json::array({e.x, e.y, e.z});
  } else {
    glm::vec3 scale = grab_.scale;
    // Half a handle's length outwards, or 50 pixels right on the centre, gives 1.5. The floor of
    // 0.01 keeps a long drag back from reaching zero or mirroring the object.
    const float factor =
        std::max(0.01f, 1.0f + (grab_.axis >= 0 ? along : (pixel.x - grab_.from.x) * 0.01f));
    if (grab_.axis >= 0)
      scale[grab_.axis] *= factor;
    else
      scale *= factor;
    key = "scale";
    value = Json::array({scale.x, scale.y, scale.z});
  }
  std::string why;
  session_->setMerging(true);
  if (!session_->setObjectValue(*sel, key, value, why)) report(why, true);
  session_->setMerging(false);
}

void EditorWindow::drawOutline(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                               const engine::Camera* camera) {
  engine::SceneObject* sel = session_->selected();
  if (!sel || !camera) return;
  engine::CameraView view = engine::CameraView::of(*camera, screen.pixels);
  view.aspect = screen.pixels.y > 0 ? screen.pixels.x / screen.pixels.y : 1.0f;
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  const ImU32 colour = IM_COL32(255, 200, 40, 255);
  const float thick = std::max(2.0f, 2.0f * screen.scale);
  auto toWindow = [&](glm::vec3 world, ImVec2& out) {
    const glm::vec3 s = engine::worldToScreen(view, world);
    out = ImVec2(s.x, screen.pixels.y - s.y);
    return s.z > view.nearClipPlane;
  };
  // One box round each drawn part of the selection; a figure of many parts
  // gets one box round them all.
  std::vector<engine::ItemBounds> boxes;
  for (const engine::DrawItem& item : frame.items.items())
    if (item.source && (item.source == sel || item.source->isDescendantOf(sel)))
      boxes.push_back(engine::boundsOf(item));
  // Five boxes or more are joined, starting from the first so that no made-up limits enter the
  // result.
  if (boxes.size() > 4) {
    engine::ItemBounds all = boxes.front();
    for (const auto& b : boxes) {
      all.min = glm::min(all.min, b.min);
      all.max = glm::max(all.max, b.max);
    }
    boxes = {all};
  }
  const bool any = !boxes.empty();
  for (const engine::ItemBounds& b : boxes) {
    ImVec2 at[8];
    bool seen = true;
    // The bits of i choose the corner: 1 takes the largest x, 2 the largest y, 4 the largest z.
    // Corner 5 is therefore largest x, smallest y, largest z.
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                             i & 4 ? b.max.z : b.min.z};
      // The call stands before && so that it runs for every corner. A box with even one corner not
      // beyond the near plane is skipped whole.
      seen = toWindow(corner, at[i]) && seen;
    }
    if (!seen) continue;
    // Joins corners that differ in one bit, and only from the side where it is clear, so each of
    // the 12 edges is drawn once.
    for (int i = 0; i < 8; ++i)
      for (int bit : {1, 2, 4})
        if (!(i & bit)) list.AddLine(at[i], at[i | bit], colour, thick);
  }
  glm::vec2 centre, ends[3];
  float length = 0;
  engine::CameraView handles;
  // The same two calls as in grabGizmo, so the handles appear where a press looks for them.
  if (viewOf(camera, screen, handles) && gizmoOf(handles, screen, centre, ends, length)) {
    const ImU32 axisColour[3] = {IM_COL32(230, 60, 60, 255), IM_COL32(60, 200, 60, 255),
                                 IM_COL32(70, 120, 240, 255)};
    for (int i = 0; i < 3; ++i) {
      const bool held = grab_.on && grab_.axis == i;
      list.AddLine(iv(centre), iv(ends[i]), held ? IM_COL32(255, 255, 255, 255) : axisColour[i],
                   thick * 1.5f);
      if (tool_ == Tool::Scale)
        list.AddRectFilled(iv(ends[i] - glm::vec2(4 * thick)), iv(ends[i] + glm::vec2(4 * thick)),
                           axisColour[i]);
      else
        list.AddCircleFilled(iv(ends[i]), 4 * thick, axisColour[i]);
    }
    list.AddRect(iv(centre - glm::vec2(5 * thick)), iv(centre + glm::vec2(5 * thick)),
                 IM_COL32(255, 255, 255, 230), 0, 0, thick);
  }
  // A selection with no drawn part in the frame has no box, so a cross marks its position.
  if (!any) {
    ImVec2 at;
    if (toWindow(sel->position(), at)) {
      const float r = 10 * screen.scale;
      list.AddLine(ImVec2(at.x - r, at.y), ImVec2(at.x + r, at.y), colour, thick);
      list.AddLine(ImVec2(at.x, at.y - r), ImVec2(at.x, at.y + r), colour, thick);
    }
  }
}

}  // namespace orv::frontend
