/*
 * Turns a drawn frame into a JSON report and saves it. reportFrame() gathers the parts:
 * colliderAround() tests the camera's position, objectsOnScreen() projects the bounds of the
 * frame's items and casts rays at them, and hudOverlaps() compares the shown HUD elements pair by
 * pair. The results of the last two hold plain pointers into the scene and the layout, so they
 * must not outlive either. writeReport() is separate and takes any JSON.
 */
#include "hud/FrameReport.h"

#include <algorithm>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <system_error>

#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/ui/Text.h"

namespace ORV {

namespace {

// Overlaps smaller than this (canvas units, both ways) are edges touching.
constexpr float kTouching = 2.0f;

bool visible(const HudNode& n) {
  return n.alpha > 0.01f && n.rect.width > 0 && n.rect.height > 0;
}

// Nine tenths of the canvas both ways is enough: on 1000 x 500 an element of 950 x 460 is a
// backdrop, one of 950 x 400 is not.
bool backdrop(const HudNode& n, const glm::vec2 canvas) {
  return n.rect.width >= canvas.x * 0.9f && n.rect.height >= canvas.y * 0.9f;
}

bool shows(const HudNode& n, const glm::vec2 canvas) {
  if (!visible(n) || backdrop(n, canvas)) return false;
  if (n.drawsBackground()) return true;
  const engine::Text* t = n.object->getComponent<engine::Text>();
  return t && t->enabled() && !t->text.empty();
}

// Climbs from the inner node through the parent indices until kNone. Nodes are matched by address,
// so `outer` must be a reference into this layout's nodes, not a copy.
bool holds(const HudLayout& layout, const HudNode& outer, const HudNode& inner) {
  for (size_t p = inner.parent; p != HudNode::kNone; p = layout.nodes()[p].parent)
    if (&layout.nodes()[p] == &outer) return true;
  return false;
}

nlohmann::json vec(glm::vec3 v) {
  return {v.x, v.y, v.z};
}

// Checked in both directions, since a collider may sit above or below the drawn object in the
// hierarchy.
bool related(const engine::SceneObject* a, const engine::SceneObject* b) {
  return a == b || a->isDescendantOf(b) || b->isDescendantOf(a);
}

}  // namespace

bool hudShows(const HudNode& node, glm::vec2 canvas) {
  return shows(node, canvas);
}

std::vector<HudOverlap> hudOverlaps(const HudLayout& layout) {
  // A drawn backdrop (a panel's dimmer) starts a layer: what is drawn over it
  // is in play, what lies under it is set aside, so only elements of one
  // layer can crowd each other.
  std::vector<const HudNode*> shown;
  // Runs parallel to `shown`: the same index gives an element's layer.
  std::vector<int> layer;
  int backdrops = 0;
  for (const HudNode& n : layout.nodes()) {
    // Counted before the filter below, which drops backdrops. With two buttons, a dimmer and three
    // more buttons in node order, the first two get layer 0 and the last three layer 1.
    if (visible(n) && n.drawsBackground() && backdrop(n, layout.canvas())) ++backdrops;
    // One marked as a backdrop is the picture's, under every layer.
    if (!shows(n, layout.canvas()) || (n.element && n.element->backdrop)) continue;
    shown.push_back(&n);
    layer.push_back(backdrops);
  }
  std::vector<HudOverlap> out;
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (layer[i] != layer[j]) continue;
      const engine::UIRect &a = shown[i]->rect, &b = shown[j]->rect;
      const float x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.width, b.x + b.width);
      const float y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.height, b.y + b.height);
      // The shared area must exceed the limit on both axes: 50 x 2 is dropped, 50 x 3 is kept.
      // Elements that lie apart give a negative width or height and drop out here too.
      if (x1 - x0 <= kTouching || y1 - y0 <= kTouching) continue;
      if (holds(layout, *shown[i], *shown[j]) || holds(layout, *shown[j], *shown[i])) continue;
      out.push_back({shown[i], shown[j], {x0, y0, x1 - x0, y1 - y0}});
    }
  return out;
}

const engine::Collider* colliderAround(const engine::Engine& engine, glm::vec3 point) {
  const auto* physics = engine.findSystem<engine::PhysicsSystem>();
  if (!physics) return nullptr;
  // A closest point rebuilt from a turned box's axes misses the point itself
  // by rounding: ask with a little room, and let `contains` decide.
  for (engine::Collider* c : physics->overlapSphere(point, 1e-3f, false))
    if (c->contains(point)) return c;
  return nullptr;
}

std::vector<SeenObject> objectsOnScreen(const engine::Engine& engine,
                                        const engine::SceneFrame& frame,
                                        const engine::Camera& camera) {
  // The fallback aspect, the floor under the near plane and the minimum gap to the far plane keep
  // the projection from dividing by zero.
  const float aspect = camera.aspect > 0 ? camera.aspect : 1.0f;
  const float nearPlane = std::max(camera.nearClipPlane, 0.01f);
  const glm::mat4 viewProj = glm::perspective(glm::radians(camera.fieldOfView), aspect, nearPlane,
                                              std::max(camera.farClipPlane, nearPlane + 0.1f)) *
                             camera.viewMatrix();
  // Each object's bounds, over all its items.
  std::map<const engine::SceneObject*, engine::ItemBounds> bounds;
  for (const engine::DrawItem& item : frame.items.items()) {
    if (!item.source) continue;
    const engine::ItemBounds b = boundsOf(item);
    // emplace leaves an existing entry alone, so an object's later items widen the box its first
    // one set.
    auto [it, fresh] = bounds.emplace(item.source, b);
    if (!fresh) {
      it->second.min = glm::min(it->second.min, b.min);
      it->second.max = glm::max(it->second.max, b.max);
    }
  }
  const auto* physics = engine.findSystem<engine::PhysicsSystem>();
  const glm::vec3 eye = camera.position();
  std::vector<SeenObject> out;
  for (const auto& [object, b] : bounds) {
    // The screen rectangle of the corners in front of the camera; one
    // behind it stretches the rectangle to the screen's edge on its side.
    glm::vec2 lo(1e9f), hi(-1e9f);
    int front = 0;
    bool behind = false;
    for (int i = 0; i < 8; ++i) {
      // The three bits of i pick the corner: i = 5 takes the largest x, the smallest y and the
      // largest z.
      const glm::vec3 p{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                        i & 4 ? b.max.z : b.min.z};
      const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
      // w is the corner's depth ahead of the camera. Dividing by one near zero would blow the
      // position up, and a negative one would mirror it.
      if (c.w <= nearPlane * 0.5f) {
        behind = true;
        continue;
      }
      ++front;
      const glm::vec2 ndc = glm::vec2(c) / c.w;
      lo = glm::min(lo, ndc);
      hi = glm::max(hi, ndc);
    }
    if (front == 0) continue;
    // With at least one corner behind, the rectangle becomes the full screen, so the share comes
    // out as 1.
    if (behind) {
      lo = glm::min(lo, glm::vec2(-1.0f));
      hi = glm::max(hi, glm::vec2(1.0f));
    }
    lo = glm::max(lo, glm::vec2(-1.0f));
    hi = glm::min(hi, glm::vec2(1.0f));
    if (hi.x <= lo.x || hi.y <= lo.y) continue;
    // Normalised coordinates span 2 x 2, hence the division by 4: a rectangle from -0.5 to 0.5
    // both ways has a share of 0.25.
    SeenObject seen{object, (hi.x - lo.x) * (hi.y - lo.y) / 4.0f, true};
    const glm::vec3 middle = (b.min + b.max) * 0.5f;
    const float distance = glm::length(middle - eye);
    // An eye at the object's middle gives no direction to cast along, so the object stays clear,
    // as it does without physics. Hits in the last 0.05 before the middle don't block the view
    // either.
    if (physics && distance > 1e-3f)
      for (const engine::RaycastHit& hit : physics->raycastAll(eye, middle - eye, distance))
        if (hit.object && !related(hit.object, object) && hit.distance < distance - 0.05f) {
          seen.clear = false;
          break;
        }
    out.push_back(seen);
  }
  // The map is ordered by pointer, which means nothing to a reader. Objects with equal shares
  // still come in no fixed order.
  std::sort(out.begin(), out.end(),
            [](const SeenObject& a, const SeenObject& b) { return a.share > b.share; });
  return out;
}

nlohmann::json reportFrame(const engine::Engine& engine, const engine::SceneFrame& frame,
                           const engine::Camera* camera, const HudLayout& layout) {
  nlohmann::json report;
  if (camera) {
    const engine::Collider* inside = colliderAround(engine, camera->position());
    report["camera"] = {{"position", vec(camera->position())},
                        {"forward", vec(camera->forward())},
                        {"inside", inside ? nlohmann::json(inside->object().path()) : nullptr}};
    nlohmann::json seen = nlohmann::json::array();
    for (const SeenObject& s : objectsOnScreen(engine, frame, *camera))
      seen.push_back({{"object", s.object->path()}, {"share", s.share}, {"clear", s.clear}});
    report["onScreen"] = seen;
  } else {
    // The same keys are written without a camera, so a reader can rely on finding them.
    report["camera"] = nullptr;
    report["onScreen"] = nlohmann::json::array();
  }
  nlohmann::json overlaps = nlohmann::json::array();
  for (const HudOverlap& o : hudOverlaps(layout))
    overlaps.push_back({o.a->object->path(), o.b->object->path()});
  report["hudOverlaps"] = overlaps;
  report["lampsOn"] = frame.light.lampsOn;
  return report;
}

bool writeReport(const std::filesystem::path& file, const nlohmann::json& report,
                 std::string& error) {
  // The partial file sits beside the target, which keeps the rename within one directory. Until
  // that rename succeeds, an earlier report stays as it was.
  std::filesystem::path temp = file;
  temp += ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << report.dump(1) << "\n";
    // Closing flushes what is still buffered, so a full disk may only show here. The stream is
    // therefore tested after the close.
    out.close();
    if (!out) {
      error = "cannot write " + temp.string();
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // The message is built before the clean-up, because remove() overwrites `ec`.
    error = "cannot write " + file.string() + " (" + ec.message() + ")";
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace ORV
