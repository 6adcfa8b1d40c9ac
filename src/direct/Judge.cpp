#include "direct/Judge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "direct/Shot.h"
#include "direct/Sight.h"
#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/render/Body.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIElement.h"
#include "flow/UI_Manager.h"
#include "hud/FrameReport.h"
#include "hud/HudLayout.h"
#include "player/GameManager.h"
#include "player/motion/IK_MakeChild.h"
#include "story/DialogueManager.h"
#include "story/TimelineEvents.h"

using ORV::DialogueManager;

namespace direct {

namespace {

using engine::DrawItem;
using engine::SceneObject;

// The screen's edge, with a sliver of room: a head touching it is cut.
constexpr float kEdge = 0.98f;
// Sight lines to a head or a body: this many of the five may be blocked.
constexpr int kBlockedOf5 = 3;
// How far off a surface a foot, a seat or a back may be and still rest on it.
constexpr float kRest = 0.15f;
// The share of the screen's samples that may be bare ground or sky.
constexpr float kMostly = 0.85f;
// ... and, in a beat about no one in particular, all there is but a few.
constexpr float kNothing = 0.97f;
// A ray this far below the horizon must meet the ground before the fog ends.
constexpr float kBelowHorizon = -0.02f;
// The screen's samples, across and up.
constexpr int kColumns = 24, kRows = 14;

std::string shortName(const SceneObject* o) {
  return o ? o->name() : std::string("something drawn");
}

std::string sourceName(const Sight& sight, size_t item) {
  return shortName(sight.item(item).source);
}

std::string metres(float m) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f m", m);
  return text;
}

std::string clip(const std::string& text, size_t most = 32) {
  if (text.size() <= most) return text;
  size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

// A round thing to look at: a head, a body's middle.
struct Spot {
  glm::vec3 center{0.0f};
  float radius = 0.1f;
};

engine::ItemBounds partBounds(const engine::FigurePart& p) {
  DrawItem item;
  item.mesh = engine::Mesh::Box;
  item.model = p.model;
  return engine::boundsOf(item);
}

Spot spotOf(const engine::ItemBounds& b) {
  return {(b.min + b.max) * 0.5f, std::max(glm::length(b.max - b.min) * 0.5f * 0.6f, 0.02f)};
}

void grow(std::optional<engine::ItemBounds>& out, const engine::ItemBounds& b) {
  if (!out) {
    out = b;
    return;
  }
  out->min = glm::min(out->min, b.min);
  out->max = glm::max(out->max, b.max);
}

// The solids of a character's drawn figure on one joint, or all of them.
std::optional<engine::ItemBounds> jointBounds(const engine::SceneFrame& frame,
                                              const SceneObject& character,
                                              std::optional<engine::Joint> joint) {
  std::vector<engine::FigurePart> parts;
  if (!frame.figures.parts(character, parts)) return std::nullopt;
  std::optional<engine::ItemBounds> out;
  for (const engine::FigurePart& p : parts) {
    if (joint && p.joint != *joint) continue;
    grow(out, partBounds(p));
  }
  return out;
}

// Everything drawn for an object and what is below it.
std::optional<engine::ItemBounds> drawnBounds(const engine::SceneFrame& frame,
                                              const SceneObject& object) {
  std::optional<engine::ItemBounds> out;
  for (const DrawItem& item : frame.items.items()) {
    if (!drawnFor(item, object) || item.color.a < kSeeThrough) continue;
    grow(out, engine::boundsOf(item));
  }
  return out;
}

bool isCharacter(const SceneObject& o) {
  return o.getComponent<engine::Animator>() != nullptr;
}

// Where to look for someone: the head of a character's figure, else the top
// of what is drawn for it (a car), else its place.
std::optional<Spot> headOf(const engine::SceneFrame& frame, const SceneObject& o) {
  if (auto head = jointBounds(frame, o, engine::Joint::Head)) return spotOf(*head);
  if (isCharacter(o) && frame.figures.find(o)) return std::nullopt;  // hidden
  if (auto b = drawnBounds(frame, o)) {
    Spot s = spotOf(*b);
    s.center.y = b->max.y - s.radius * 0.5f;
    return s;
  }
  return std::nullopt;
}

// The camera's view of one beat at one aspect.
struct View {
  const engine::Engine& engine;
  const engine::SceneFrame& frame;
  const Sight& sight;
  const Shot& shot;
  const Aspect& aspect;
  const ORV::HudLayout& hud;
  ORV::HudScreen screen;
  std::optional<size_t> eyeInside;  // the solid the eye is in, if any

  bool inFrame(glm::vec3 p, float edge = kEdge) const {
    const auto s = shot.project(p);
    return s && std::abs(s->x) <= edge && std::abs(s->y) <= edge;
  }
  // Of five sight lines to the spot, how many something else blocks, and
  // what blocks most of them.
  // `whole`: all that is drawn below `self` is its own (a car's body and
  // wheels); else only its own solids (a character's held prop can hide
  // its face).
  int blocked(const Spot& spot, const SceneObject* self, std::string& by,
              const SceneObject*& byObject, bool whole = false) const {
    const glm::vec3 right = shot.rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = shot.rotation * glm::vec3(0, 1, 0);
    const glm::vec3 offsets[] = {{0, 0, 0}, right, -right, up, -up};
    std::map<std::string, std::pair<int, const SceneObject*>> blockers;
    int count = 0;
    for (const glm::vec3& o : offsets) {
      const glm::vec3 target = spot.center + o * (spot.radius * 0.6f);
      const glm::vec3 d = target - shot.eye;
      const float dist = glm::length(d);
      if (dist < 1e-3f) continue;
      const auto hit = sight.cast(shot.eye, d / dist, dist, [&](const DrawItem& item) {
        return (self && (whole ? drawnFor(item, *self) : item.source == self)) ||
               (eyeInside && &item == &sight.item(*eyeInside));
      });
      if (hit && hit->distance < dist - spot.radius * 0.6f && hit->distance > shot.nearPlane) {
        ++count;
        auto& b = blockers[sourceName(sight, hit->item)];
        ++b.first;
        b.second = sight.item(hit->item).source;
      }
    }
    by.clear();
    byObject = nullptr;
    int most = 0;
    for (const auto& [name, n] : blockers)
      if (n.first > most) most = n.first, by = name, byObject = n.second;
    return count;
  }
  glm::vec2 toCanvas(glm::vec2 ndc) const {
    return screen.toCanvas(
        {(ndc.x * 0.5f + 0.5f) * screen.pixels.x, (0.5f - ndc.y * 0.5f) * screen.pixels.y});
  }
  // A box on the canvas (y up) as shares of the screen from its top left.
  Mark box(Mark::Kind kind, const engine::UIRect& r, std::string role,
           const SceneObject* object = nullptr) const {
    const glm::vec2 c = hud.canvas();
    Mark m{kind, std::move(role), object, {}, {}};
    if (c.x > 0 && c.y > 0) {
      m.lo = {r.x / c.x, 1.0f - (r.y + r.height) / c.y};
      m.hi = {(r.x + r.width) / c.x, 1.0f - r.y / c.y};
    }
    return m;
  }
  Mark hudBox(const ORV::HudNode& n, std::string role) const {
    return box(Mark::Kind::Hud, n.rect, std::move(role), n.object);
  }
  // The shown HUD element over a screen point, if any.
  const ORV::HudNode* hudOver(glm::vec2 ndc) const {
    const glm::vec2 c = toCanvas(ndc);
    const ORV::HudNode* top = nullptr;
    for (const ORV::HudNode& n : hud.nodes())
      if (ORV::hudShows(n, hud.canvas()) && n.rect.contains(c)) top = &n;
    return top;
  }
};

using Out = std::vector<Finding>;

void add(Out& out, Fault fault, std::string message, std::vector<Mark> marks = {}) {
  out.push_back({fault, std::move(message), {}, std::move(marks)});
}

Mark object(const SceneObject* o, std::string role) {
  return {Mark::Kind::Object, std::move(role), o, {}, {}};
}

// A person the beat is about, framed: on screen, not cut, not hidden.
void judgePerson(const View& v, const SceneObject& who, Fault fault, const std::string& role,
                 Out& out) {
  const auto head = headOf(v.frame, who);
  if (!head) {
    add(out, fault, role + " not drawn", {object(&who, role)});
    return;
  }
  const auto s = v.shot.project(head->center);
  if (!s || std::abs(s->x) > 1.0f || std::abs(s->y) > 1.0f) {
    add(out, fault, role + " off screen", {object(&who, role)});
    return;
  }
  const glm::vec3 right = v.shot.rotation * glm::vec3(1, 0, 0);
  const glm::vec3 up = v.shot.rotation * glm::vec3(0, 1, 0);
  for (const glm::vec3& o : {right, -right, up, -up})
    if (!v.inFrame(head->center + o * head->radius)) {
      add(out, fault, role + "'s head cut by the screen's edge", {object(&who, role)});
      return;
    }
  std::string by;
  const SceneObject* byObject = nullptr;
  if (v.blocked(*head, &who, by, byObject) >= kBlockedOf5) {
    add(out, fault, role + "'s head hidden by " + by,
        {object(&who, role), object(byObject, "in the way")});
    return;
  }
  if (const ORV::HudNode* n = v.hudOver(*s))
    add(out, fault, role + "'s head under HUD " + shortName(n->object),
        {object(&who, role), v.hudBox(*n, "HUD")});
}

// In play the whole player counts: a body cut at the waist is cut.
void judgePlayer(const View& v, const SceneObject& player, const SceneObject* car, Out& out) {
  std::vector<Spot> spots;
  const SceneObject* self = &player;
  if (auto head = jointBounds(v.frame, player, engine::Joint::Head)) {
    spots.push_back(spotOf(*head));
    if (auto hips = jointBounds(v.frame, player, engine::Joint::Hips))
      spots.push_back(spotOf(*hips));
  } else if (car) {
    if (auto b = drawnBounds(v.frame, *car)) {
      self = car;
      const Spot whole = spotOf(*b);
      spots.push_back({{whole.center.x, b->max.y - 0.2f, whole.center.z}, 0.3f});
      spots.push_back({whole.center, 0.3f});
    }
  }
  if (spots.empty()) {
    add(out, Fault::Player, "player not drawn", {object(&player, "player")});
    return;
  }
  int in = 0;
  for (const Spot& s : spots) in += v.inFrame(s.center) ? 1 : 0;
  if (in == 0) {
    add(out, Fault::Player, "player off screen", {object(self, "player")});
    return;
  }
  if (in < static_cast<int>(spots.size())) {
    add(out, Fault::Player, "player cut by the screen's edge", {object(self, "player")});
    return;
  }
  std::string by;
  const SceneObject* byObject = nullptr;
  if (v.blocked(spots.front(), self, by, byObject, self == car) >= kBlockedOf5)
    add(out, Fault::Player, "player hidden by " + by,
        {object(self, "player"), object(byObject, "in the way")});
}

void judgeFocus(const View& v, const SceneObject& target, Out& out) {
  const auto b = drawnBounds(v.frame, target);
  if (!b) {
    if (!v.inFrame(target.position(), 1.0f))
      add(out, Fault::Focus, "focus target off screen", {object(&target, "focus target")});
    return;
  }
  const Spot middle = spotOf(*b);
  if (!v.inFrame(middle.center, 1.0f)) {
    add(out, Fault::Focus, "focus target " + target.name() + " off screen",
        {object(&target, "focus target")});
    return;
  }
  // The part of its screen box inside the frame; one larger than the screen
  // is framed by its middle alone.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 p{i & 1 ? b->max.x : b->min.x, i & 2 ? b->max.y : b->min.y,
                      i & 4 ? b->max.z : b->min.z};
    if (auto s = v.shot.project(p)) {
      lo = glm::min(lo, *s);
      hi = glm::max(hi, *s);
    }
  }
  const glm::vec2 size = hi - lo;
  if (size.x > 0 && size.y > 0 && size.x < 2.0f && size.y < 2.0f) {
    const glm::vec2 ilo = glm::max(lo, glm::vec2(-1.0f)), ihi = glm::min(hi, glm::vec2(1.0f));
    const float shown = std::max(0.0f, ihi.x - ilo.x) * std::max(0.0f, ihi.y - ilo.y);
    if (shown < 0.7f * size.x * size.y) {
      add(out, Fault::Focus, "focus target " + target.name() + " cut by the screen's edge",
          {object(&target, "focus target")});
      return;
    }
  }
  std::string by;
  const SceneObject* byObject = nullptr;
  if (v.blocked(middle, &target, by, byObject) >= kBlockedOf5)
    add(out, Fault::Focus, "focus target " + target.name() + " hidden by " + by,
        {object(&target, "focus target"), object(byObject, "in the way")});
}

// The near plane clips what lies closer than it, so a camera in a thin pole
// shows nothing of it; a solid shows, cut open, where the near plane lies in
// it.
void judgeCamera(const View& v, Out& out) {
  for (glm::vec2 corner :
       {glm::vec2(0, 0), glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
    if (auto i = v.sight.inside(v.shot.onNearPlane(corner))) {
      add(out, Fault::CameraIn,
          std::string(v.eyeInside == i ? "camera inside " : "camera against ") +
              sourceName(v.sight, *i),
          {object(v.sight.item(*i).source, v.eyeInside == i ? "camera inside" : "camera against")});
      return;
    }
}

// What a ray from the eye shows, by the shader's own light.
glm::vec3 shade(const engine::LightSettings& light, const DrawItem& item, glm::vec3 n, float d) {
  glm::vec3 lit = glm::vec3(item.color);
  if (!item.emissive) {
    const float diffuse = std::max(glm::dot(n, light.sunDirection()), 0.0f);
    const glm::vec3 ambient = glm::mix(light.groundColor, light.ambient, 0.5f + 0.5f * n.y);
    lit *= ambient * 0.62f + light.sunColor * std::max(light.sunIntensity, 0.0f) * diffuse * 0.72f;
  }
  const float fog = std::clamp(
      (d - std::max(light.fogStart, 0.0f)) / std::max(light.fogEnd - light.fogStart, 0.001f), 0.0f,
      1.0f);
  return glm::mix(lit, light.skyHorizon, fog);
}

glm::vec3 sky(const engine::LightSettings& light, glm::vec3 d) {
  if (d.y >= 0)
    return glm::mix(light.skyHorizon, light.skyTop, std::pow(std::clamp(d.y, 0.0f, 1.0f), 0.55f));
  return glm::mix(light.skyHorizon, light.groundColor, std::clamp(-d.y * 6.0f, 0.0f, 1.0f));
}

glm::vec3 seen(const View& v, glm::vec3 dir, const Sight::Skip& skip) {
  const auto hit = v.sight.cast(v.shot.eye, dir, v.shot.farPlane, skip);
  if (!hit) return sky(v.frame.light, dir);
  return shade(v.frame.light, v.sight.item(hit->item), hit->normal, hit->distance);
}

// How light a part of someone looks (the brightest of nine points of it the
// eye meets: hair over a head's top must not hide a lit face) and how light
// what lies just beside it is (left, right and above). None when it is out
// of the frame or hidden.
std::optional<std::pair<float, float>> lightnessOf(const View& v, const SceneObject& who,
                                                   const Spot& spot) {
  if (!v.inFrame(spot.center, 1.0f)) return std::nullopt;
  const glm::vec3 right = v.shot.rotation * glm::vec3(1, 0, 0);
  const glm::vec3 up = v.shot.rotation * glm::vec3(0, 1, 0);
  float part = 0;
  int onPart = 0;
  for (int i = 0; i < 9; ++i) {
    const glm::vec3 o = right * (static_cast<float>(i % 3 - 1) * 0.6f) +
                        up * (static_cast<float>(i / 3 - 1) * 0.6f);
    const glm::vec3 d = glm::normalize(spot.center + o * spot.radius - v.shot.eye);
    const auto hit = v.sight.cast(v.shot.eye, d, v.shot.farPlane);
    if (!hit || !drawnFor(v.sight.item(hit->item), who)) continue;
    part = std::max(
        part, lightness(shade(v.frame.light, v.sight.item(hit->item), hit->normal, hit->distance)));
    ++onPart;
  }
  if (onPart < 3) return std::nullopt;  // hidden: the framing judgements say so
  const auto notSelf = [&](const DrawItem& item) { return item.source == &who; };
  float behind = 0;
  for (const glm::vec3& o : {right, -right, up})
    behind += lightness(
        seen(v, glm::normalize(spot.center + o * spot.radius * 1.8f - v.shot.eye), notSelf));
  return std::pair{part, behind / 3.0f};
}

// At night a speaking face, and the player's head or body, must stand out
// from what lies behind them.
void judgeContrast(const View& v, const SceneObject& who, const std::string& role, bool body,
                   Out& out) {
  std::vector<Spot> spots;
  if (auto head = headOf(v.frame, who)) spots.push_back(*head);
  if (body)
    if (auto torso = jointBounds(v.frame, who, engine::Joint::Torso))
      spots.push_back(spotOf(*torso));
  std::optional<std::pair<float, float>> best;
  for (const Spot& s : spots)
    if (auto l = lightnessOf(v, who, s))
      if (!best || std::abs(l->first - l->second) > std::abs(best->first - best->second)) best = l;
  if (!best || std::abs(best->first - best->second) >= kNightLightness) return;
  char text[160];
  std::snprintf(text, sizeof text, "%s does not read at night (lightness %.0f against %.0f behind)",
                role.c_str(), best->first, best->second);
  add(out, Fault::Contrast, text, {object(&who, "does not read")});
}

// Of the screen's columns, how many show nothing (within the far plane)
// along the ray that points `dy` below the horizon, where such a ray is on
// screen.
int horizonMisses(const View& v, float dy) {
  int misses = 0;
  for (int col = 0; col < kColumns; ++col) {
    const float x = (col + 0.5f) / kColumns * 2 - 1;
    // The ray's height rises with the screen's y: find the y that gives dy.
    float lo = -1, hi = 1;
    if (v.shot.rayThrough({x, lo}).y > dy || v.shot.rayThrough({x, hi}).y < dy) continue;
    for (int i = 0; i < 24; ++i) {
      const float mid = (lo + hi) * 0.5f;
      (v.shot.rayThrough({x, mid}).y < dy ? lo : hi) = mid;
    }
    const glm::vec3 d = v.shot.rayThrough({x, (lo + hi) * 0.5f});
    if (!v.sight.cast(v.shot.eye, d, v.shot.farPlane)) ++misses;
  }
  return misses;
}

bool anyoneInFrame(const View& v) {
  bool seen = false;
  v.engine.forEachObject(
      [&](SceneObject& o) {
        if (seen || !isCharacter(o)) return;
        if (auto head = jointBounds(v.frame, o, engine::Joint::Head))
          seen = v.inFrame(spotOf(*head).center, 1.0f);
      },
      false);
  return seen;
}

// The screen's samples: the ground and sky share, and whether the world's
// edge shows below the horizon.
void judgeView(const View& v, const Beat& beat, Out& out) {
  // The subject counts when it is in the frame, hidden or not: what hides it
  // is the subject's own judgement.
  bool subjectInFrame = false;
  if (beat.subject) {
    if (auto head = headOf(v.frame, *beat.subject))
      subjectInFrame = v.inFrame(head->center, 1.0f);
    else if (auto b = drawnBounds(v.frame, *beat.subject))
      subjectInFrame = v.inFrame((b->min + b->max) * 0.5f, 1.0f);
    else
      subjectInFrame = v.inFrame(beat.subject->position(), 1.0f);
  }
  const engine::LightSettings& light = v.frame.light;
  const float fogEnd = std::max(light.fogEnd, light.fogStart + 0.1f);
  // Past where the fog is three quarters thick an end of the ground, or the
  // far plane's cut, no longer shows.
  const float fogged = light.fogStart + (fogEnd - light.fogStart) * 0.75f;
  int bare = 0, edge = 0, cut = 0;
  const auto skipInside = [&](const DrawItem& item) {
    return v.eyeInside && &item == &v.sight.item(*v.eyeInside);
  };
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const glm::vec2 s{(col + 0.5f) / kColumns * 2 - 1, (row + 0.5f) / kRows * 2 - 1};
      const glm::vec3 d = v.shot.rayThrough(s);
      const auto hit = v.sight.cast(v.shot.eye, d, v.shot.farPlane, skipInside);
      if (!hit || hit->distance >= fogEnd) {
        ++bare;
        // Nothing below the horizon within the far plane: the far plane cuts
        // off ground the fog has not hidden yet, or the ground ends.
        if (d.y < kBelowHorizon && !hit && v.shot.eye.y > 0.05f) {
          const float ground = v.shot.eye.y / -d.y;  // where flat ground would be met
          if (ground > v.shot.farPlane ? v.shot.farPlane < fogged : ground < fogged)
            ++(ground > v.shot.farPlane ? cut : edge);
        }
        continue;
      }
      if (hit->normal.y > 0.9f && hit->point.y < 0.3f) ++bare;
    }
  // Just under the horizon, where the grid's rows are too far apart: the ray
  // that would meet flat ground a little past the far plane (it must meet
  // something, or the far plane's cut shows), and the one that would meet it
  // where the fog is three quarters thick (the ground must reach that far).
  const float h = v.shot.eye.y;
  if (h > 0.05f) {
    if (v.shot.farPlane < fogged)
      cut += 2 * horizonMisses(v, -h / (v.shot.farPlane * 1.1f));
    else
      edge += 2 * horizonMisses(v, -h / fogged);
  }
  // A stray sample or two is a gap between solids, not the world's end.
  if (edge >= 2)
    add(out, Fault::WorldEdge, "the world's edge shows (the ground ends before the fog)");
  else if (cut >= 2)
    add(out, Fault::WorldEdge,
        "the world's edge shows (the far plane at " + metres(v.shot.farPlane) +
            " cuts the ground before the fog)");
  // Without one subject, anything standing up counts: an establishing shot
  // of a field with its people small is still about them.
  const float share = static_cast<float>(bare) / (kRows * kColumns);
  if (beat.subject ? share >= kMostly && !subjectInFrame : share >= kNothing && !anyoneInFrame(v))
    add(out, Fault::EmptyView, "view is mostly ground and sky");
}

// The least line height, as a share of the screen's, that a player reads.
constexpr float kLegibleLine = 0.014f;
// The least line height of lettering whose cut by the frame's edge a player
// notices. At the edge the eye reads only what stands out: a title or a
// banner (the race's, a club's name over its door) is 3-8% of the screen
// high, while a shop sign down the street, 1-2% high, is scenery a player
// does not stop to read, and half of it past the edge reads as a street
// going on out of the shot. At 3% a line is 22 pixels on a laptop window
// and 12 on a phone's 390.
constexpr float kReadCut = 0.03f;
// How the window draws world labels: a line is kept between these heights
// (window pixels), and a label whose point lies further off the window than
// the last is not drawn at all.
constexpr float kLabelLeast = 10.0f, kLabelMost = 200.0f, kLabelOff = 200.0f;
// A letter's width, as a share of its line's height.
constexpr float kLetterWidth = 0.55f;

// A world label's lettering as the window draws it over the shot: its box
// on the canvas (y up), one line's height and one letter's width.
struct Lettering {
  std::string text;
  engine::UIRect box;
  float line = 0, letter = 0;
  glm::vec2 at{0.0f};  // its point on the screen (-1 to 1)
};

std::optional<Lettering> letteringOf(const View& v, const engine::WorldLabel& label) {
  std::string text = engine::Text::stripRichText(label.text);
  if (text.empty() || label.worldHeight <= 0 || label.color.a < 0.05f) return std::nullopt;
  const auto s = v.shot.project(label.position);
  const float dist = glm::dot(label.position - v.shot.eye, v.shot.forward());
  if (!s || dist <= v.shot.nearPlane || dist > v.shot.farPlane) return std::nullopt;
  const glm::vec2 c = v.toCanvas(*s);
  const glm::vec2 px = v.screen.toWindow(c);
  if (px.x < -kLabelOff || px.y < -kLabelOff || px.x > v.screen.pixels.x + kLabelOff ||
      px.y > v.screen.pixels.y + kLabelOff)
    return std::nullopt;
  // Its line height from its distance, its width from its letters.
  const float t = std::tan(glm::radians(v.shot.fov) * 0.5f);
  const float h = std::clamp(label.worldHeight / (dist * t) * 0.5f * v.screen.pixels.y, kLabelLeast,
                             kLabelMost) /
                  v.screen.scale;
  size_t longest = 0, letters = 0, lines = 1;
  for (char ch : text) {
    if (ch == '\n') {
      letters = 0;
      ++lines;
    } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {  // one per UTF-8 letter
      longest = std::max(longest, ++letters);
    }
  }
  const float w = h * kLetterWidth * static_cast<float>(longest);
  const float tall = h * static_cast<float>(lines);
  return Lettering{
      std::move(text), {c.x - w * 0.5f, c.y - tall * 0.5f, w, tall}, h, h * kLetterWidth, *s};
}

// The HUD element a label's lettering lies under, if any.
const ORV::HudNode* hudOverLettering(const View& v, const Lettering& l) {
  for (const ORV::HudNode& n : v.hud.nodes()) {
    // A backdrop (the letterbox) is the picture's own edge: text it cuts is
    // out of the shot, not under the HUD.
    if (!ORV::hudShows(n, v.hud.canvas()) || (n.element && n.element->backdrop)) continue;
    const engine::UIRect& r = n.rect;
    const float x = std::min(l.box.x + l.box.width, r.x + r.width) - std::max(l.box.x, r.x);
    const float y = std::min(l.box.y + l.box.height, r.y + r.height) - std::max(l.box.y, r.y);
    if (x > 2 && y > 2) return &n;
  }
  return nullptr;
}

// Which edge of the frame cuts the lettering through its letters, so that a
// reader sees part of a word ("LARKHA"), if any. The frame is the screen
// less a letterbox across its top or bottom.
const char* edgeCutting(const View& v, const Lettering& l) {
  const glm::vec2 canvas = v.hud.canvas();
  float bottom = 0, top = canvas.y;
  for (const ORV::HudNode& n : v.hud.nodes()) {
    if (!n.element || !n.element->backdrop || !ORV::hudShows(n, canvas)) continue;
    const engine::UIRect& r = n.rect;
    if (r.x > 1 || r.x + r.width < canvas.x - 1) continue;  // not across the screen
    if (r.y + r.height >= canvas.y - 1)
      top = std::min(top, r.y);
    else if (r.y <= 1)
      bottom = std::max(bottom, r.y + r.height);
  }
  const engine::UIRect& b = l.box;
  // A letter and more left in the frame, half a line's height: less is a
  // sliver at the edge, not a word.
  const float acrossIn = std::min(b.x + b.width, canvas.x) - std::max(b.x, 0.0f);
  const float upIn = std::min(b.y + b.height, top) - std::max(b.y, bottom);
  if (acrossIn < l.letter || upIn < l.line * 0.5f) return nullptr;
  // Half a letter or a quarter of a line's height past the edge: a letter is
  // gone or cut through.
  if (-b.x >= l.letter * 0.5f) return "left";
  if (b.x + b.width - canvas.x >= l.letter * 0.5f) return "right";
  if (b.y + b.height - top >= l.line * 0.25f) return "top";
  if (bottom - b.y >= l.line * 0.25f) return "bottom";
  return nullptr;
}

// The world's lettering (banners, signs, checkpoint numbers) read whole: not
// under the HUD (`hud`: judged when the HUD is this beat's), not cut by the
// frame's edge. A sign under the HUD is told once, for that.
void judgeLettering(const View& v, bool hud, Out& out) {
  const float screenHigh = v.hud.canvas().y;
  for (const engine::WorldLabel& label : v.frame.labels) {
    const auto l = letteringOf(v, label);
    // Lettering too small to read from here (a far-off shop sign) hides or
    // loses nothing the player could read.
    if (!l || l->line < kLegibleLine * screenHigh) continue;
    // Told on one line of the report, as the sign reads.
    std::string said = l->text;
    std::replace(said.begin(), said.end(), '\n', ' ');
    said = "world text \"" + clip(said, 20) + "\"";
    const bool onScreen = std::abs(l->at.x) <= 1 && std::abs(l->at.y) <= 1;
    if (hud && onScreen)
      if (const ORV::HudNode* n = hudOverLettering(v, *l)) {
        add(out, Fault::WorldText, said + " under HUD " + shortName(n->object),
            {v.box(Mark::Kind::Box, l->box, "world text"), v.hudBox(*n, "HUD")});
        continue;
      }
    if (l->line < kReadCut * screenHigh) continue;
    if (const char* edge = edgeCutting(v, *l))
      add(out, Fault::SignCut, said + " cut by the frame's " + edge + " edge",
          {v.box(Mark::Kind::Box, l->box, "world text")});
  }
}

void judgeHud(const View& v, Out& out) {
  for (const ORV::HudOverlap& o : ORV::hudOverlaps(v.hud))
    add(out, Fault::HudOverlap,
        "HUD " + shortName(o.a->object) + " overlaps HUD " + shortName(o.b->object),
        {v.hudBox(*o.a, "HUD"), v.hudBox(*o.b, "HUD")});
}

bool shownOnCanvas(const ORV::HudLayout& hud, const SceneObject* o) {
  const ORV::HudNode* n = o ? hud.find(o) : nullptr;
  if (!n || n->alpha < 0.05f || n->rect.width <= 0 || n->rect.height <= 0) return false;
  const glm::vec2 c = hud.canvas();
  return n->rect.x < c.x && n->rect.y < c.y && n->rect.x + n->rect.width > 0 &&
         n->rect.y + n->rect.height > 0;
}

void judgeHint(const View& v, Out& out) {
  const auto* ui = v.engine.findObjectOfType<ORV::UI_Manager>();
  if (!ui || !shownOnCanvas(v.hud, ui->hintPanel.get())) return;
  std::string under;
  const SceneObject* over = nullptr;  // the panel the hint is left up under
  if (const auto* dm = v.engine.findObjectOfType<DialogueManager>();
      dm && shownOnCanvas(v.hud, dm->dialoguePanel.get())) {
    under = "the dialogue";
    over = dm->dialoguePanel.get();
  }
  // A cutscene plays a timeline; a mini-game's own switch of the controls
  // (a race hiding the walker) is no cutscene, nor is a timeline left on
  // once it has played (the race going on after its introduction).
  for (auto* t : v.engine.findObjectsOfType<ORV::TimelineEvents>())
    if (under.empty() && t->isActiveAndEnabled())
      if (const auto* d = t->object().getComponent<engine::TimelineDirector>(); d && d->isPlaying())
        under = "a cutscene";
  const std::pair<const engine::Ref<SceneObject>*, const char*> panels[] = {
      {&ui->pausePanel, "the pause panel"},
      {&ui->completePanel, "the complete panel"},
      {&ui->failPanel, "the fail panel"}};
  for (const auto& [panel, name] : panels)
    if (under.empty() && panel->get() && (*panel)->activeInHierarchy()) {
      under = name;
      over = panel->get();
    }
  if (under.empty()) return;
  const std::string text = ui->hintText ? engine::Text::stripRichText(ui->hintText->text) : "";
  std::vector<Mark> marks{v.hudBox(*v.hud.find(ui->hintPanel.get()), "hint")};
  if (const ORV::HudNode* n = over ? v.hud.find(over) : nullptr)
    marks.push_back(v.hudBox(*n, "over it"));
  add(out, Fault::HintUnder, "hint \"" + clip(text) + "\" up under " + under, std::move(marks));
}

// Whether a body part rests on what lies under it, and by how much it
// floats (positive) or sinks (negative) when it does not.
struct Rest {
  bool found = false;
  float gap = 0.0f;
};
Rest restOf(const Sight& sight, const engine::ItemBounds& part, float from,
            const SceneObject& self) {
  const glm::vec3 start{(part.min.x + part.max.x) * 0.5f, from, (part.min.z + part.max.z) * 0.5f};
  const auto hit = sight.cast(start, {0, -1, 0}, from - part.min.y + 5.0f,
                              // What it holds is no floor.
                              [&](const DrawItem& item) { return drawnFor(item, self); });
  if (!hit) return {};
  return {true, part.min.y - hit->point.y};
}

float gapBetween(const engine::ItemBounds& a, const engine::ItemBounds& b) {
  const glm::vec3 d = glm::max(glm::max(a.min - b.max, b.min - a.max), glm::vec3(0.0f));
  return glm::length(d);
}

// What a character holds (a prop it took, hung from it or from one of its
// bones) is in one of its hands.
void judgeHeld(const View& v, const SceneObject& who, Out& out) {
  std::vector<engine::ItemBounds> hands;
  for (engine::Joint j : {engine::Joint::LeftHand, engine::Joint::RightHand})
    if (auto h = jointBounds(v.frame, who, j)) hands.push_back(*h);
  if (hands.empty()) return;
  const auto* game = v.engine.findObjectOfType<ORV::GameManager>();
  v.engine.forEachObject(
      [&](SceneObject& o) {
        if (&o == &who || !o.isDescendantOf(&who) || !o.activeInHierarchy()) return;
        const bool taken = o.getComponent<ORV::IK_MakeChild>() != nullptr;
        const bool prop = game && std::any_of(game->playerProps.begin(), game->playerProps.end(),
                                              [&](const auto& p) { return p.get() == &o; });
        if (!taken && !prop) return;
        const auto b = drawnBounds(v.frame, o);
        if (!b || !v.inFrame((b->min + b->max) * 0.5f, 1.0f)) return;
        float nearest = 1e9f;
        for (const auto& h : hands) nearest = std::min(nearest, gapBetween(*b, h));
        if (nearest > kRest)
          add(out, Fault::Floating,
              o.name() + " is not in " + who.name() + "'s hand (" + metres(nearest) + " off)",
              {object(&o, "held"), object(&who, "holder")});
      },
      false);
}

// Characters in the shot stand, sit or lie on something.
void judgeGrounding(const View& v, Out& out) {
  std::vector<const SceneObject*> people;
  v.engine.forEachObject(
      [&](SceneObject& o) {
        if (isCharacter(o) && v.frame.figures.find(o)) people.push_back(&o);
      },
      false);
  for (const SceneObject* who : people) {
    const auto body = jointBounds(v.frame, *who, std::nullopt);
    if (!body || !v.inFrame((body->min + body->max) * 0.5f, 1.0f)) continue;
    judgeHeld(v, *who, out);
    const auto hips = jointBounds(v.frame, *who, engine::Joint::Hips);
    const float from = hips ? hips->max.y + 0.3f : body->max.y;
    // What a body may rest on: feet standing, thighs or hips sitting, knees
    // kneeling, the back or the head lying.
    const engine::Joint resting[] = {
        engine::Joint::LeftFoot,      engine::Joint::RightFoot,    engine::Joint::LeftUpperLeg,
        engine::Joint::RightUpperLeg, engine::Joint::LeftLowerLeg, engine::Joint::RightLowerLeg,
        engine::Joint::Hips,          engine::Joint::Torso,        engine::Joint::Head};
    bool rests = false, any = false;
    // Sunk: both feet in what they stand on (one foot on a kerb's edge is a
    // step, not a sinking).
    float floats = 1e9f, sinks = -1e9f;
    for (engine::Joint j : resting) {
      const auto part = jointBounds(v.frame, *who, j);
      if (!part) continue;
      const Rest r = restOf(v.sight, *part, std::max(from, part->max.y + 0.3f), *who);
      if (!r.found) continue;
      any = true;
      if (std::abs(r.gap) <= kRest) rests = true;
      if (r.gap > 0) floats = std::min(floats, r.gap);
      if (j == engine::Joint::LeftFoot || j == engine::Joint::RightFoot)
        sinks = std::max(sinks, r.gap);
    }
    if (sinks > -1e8f && sinks < -kRest) {
      add(out, Fault::Floating, who->name() + " sinks " + metres(-sinks) + " into the ground",
          {object(who, "sinks")});
      continue;
    }
    if (!rests) {
      add(out, Fault::Floating,
          who->name() +
              (any ? " floats " + metres(floats) + " above the ground" : " hangs over nothing"),
          {object(who, "floats")});
      continue;
    }
    // Seated (thighs level, feet down): the seat must be there too.
    const auto thigh = jointBounds(v.frame, *who, engine::Joint::LeftUpperLeg);
    if (thigh && hips) {
      const glm::vec3 size = thigh->max - thigh->min;
      const bool level = std::max(size.x, size.z) > size.y * 1.5f;
      const Rest seat = restOf(v.sight, *thigh, from, *who);
      if (level && seat.found && seat.gap > kRest + 0.05f)
        add(out, Fault::Floating, who->name() + " sits on air", {object(who, "sits on air")});
    }
  }
}

}  // namespace

const char* beatName(BeatKind kind) {
  switch (kind) {
    case BeatKind::Dialogue:
      return "dialogue";
    case BeatKind::Subtitle:
      return "subtitle";
    case BeatKind::Hint:
      return "hint";
    case BeatKind::Focus:
      return "focus shot";
    case BeatKind::Countdown:
      return "countdown";
    case BeatKind::GameStart:
      return "mini-game start";
    case BeatKind::GameEnd:
      return "mini-game end";
    case BeatKind::Complete:
      return "complete panel";
    case BeatKind::Fail:
      return "fail panel";
    case BeatKind::Play:
      return "play";
  }
  return "beat";
}

const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::Speaker:
      return "speaker";
    case Fault::Player:
      return "player";
    case Fault::Focus:
      return "focus";
    case Fault::CameraIn:
      return "camera-inside";
    case Fault::EmptyView:
      return "empty-view";
    case Fault::HudOverlap:
      return "hud-overlap";
    case Fault::WorldText:
      return "world-text";
    case Fault::SignCut:
      return "sign-cut";
    case Fault::HintUnder:
      return "hint-under";
    case Fault::WorldEdge:
      return "world-edge";
    case Fault::Floating:
      return "floating";
    case Fault::Contrast:
      return "contrast";
    case Fault::DrawBudget:
      return "draw-budget";
  }
  return "fault";
}

float luminance(glm::vec3 c) {
  const auto linear = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float lightness(glm::vec3 c) {
  const float y = luminance(c);
  return y > 0.008856f ? 116.0f * std::cbrt(y) - 16.0f : 903.3f * y;
}

std::optional<engine::CameraState> stagedView(const engine::Engine& engine,
                                              const engine::VirtualCamera* staged) {
  const auto* brain = engine.findObjectOfType<engine::CameraBrain>();
  if (staged && brain && !brain->overridden() &&
      (brain->isBlending() || brain->activeCamera() != staged))
    return staged->state();
  const engine::Camera* camera = nullptr;
  for (engine::Camera* c : engine.findObjectsOfType<engine::Camera>()) {
    if (c->object().compareTag("MainCamera")) {
      camera = c;
      break;
    }
    if (!camera) camera = c;
  }
  if (!camera) return std::nullopt;
  engine::CameraState view;
  view.position = camera->position();
  view.rotation = camera->rotation();
  view.lens = {camera->fieldOfView, camera->nearClipPlane, camera->farClipPlane};
  return view;
}

const SceneObject* speakerOf(const engine::Engine& engine, const std::string& line,
                             const SceneObject* triggerSpeaker) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 24) return triggerSpeaker;
  const std::string name = line.substr(0, colon);
  if (triggerSpeaker && triggerSpeaker->name() == name) return triggerSpeaker;
  // The one of that name that is drawn wins over one that is hidden.
  const SceneObject* found = nullptr;
  engine.forEachObject(
      [&](SceneObject& o) {
        if (o.name() != name || !isCharacter(o)) return;
        if (!found || (!engine::figureShown(*found) && engine::figureShown(o))) found = &o;
      },
      false);
  return found ? found : triggerSpeaker;
}

std::vector<Finding> judge(const engine::Engine& engine, const engine::SceneFrame& frame,
                           const engine::CameraState* camera, const Beat& beat) {
  std::vector<Finding> merged;
  const Sight sight(frame.items);
  const SceneObject* player = engine.findWithTag("Player");
  const auto* game = engine.findObjectOfType<ORV::GameManager>();
  const SceneObject* car = game ? game->playerCar.get() : nullptr;
  for (const Aspect& aspect : kAspects) {
    Out out;
    ORV::HudLayout hud;
    const ORV::HudScreen screen = ORV::HudScreen::forWindow(aspect.pixels);
    hud.build(engine, screen.canvas);
    if (camera) {
      const Shot shot = Shot::of(*camera, aspect.ratio());
      View v{engine, frame, sight, shot, aspect, hud, screen, sight.inside(shot.eye)};
      if (beat.kind == BeatKind::Dialogue && beat.subject && !beat.offScreen)
        judgePerson(v, *beat.subject, Fault::Speaker, "speaker", out);
      if (beat.kind == BeatKind::Play && player) judgePlayer(v, *player, car, out);
      if (beat.kind == BeatKind::Focus && beat.subject) judgeFocus(v, *beat.subject, out);
      judgeCamera(v, out);
      judgeView(v, beat, out);
      if (frame.light.lampsOn) {
        if (beat.kind == BeatKind::Dialogue && beat.subject && !beat.offScreen)
          judgeContrast(v, *beat.subject, beat.subject->name() + "'s face", false, out);
        if (player && (beat.kind == BeatKind::Play || beat.subject == player))
          if (beat.subject != player || beat.kind != BeatKind::Dialogue)
            judgeContrast(v, *player, "the player", true, out);
      }
      judgeGrounding(v, out);
      if (!beat.replaced) judgeHud(v, out);
      judgeLettering(v, !beat.replaced, out);
      if (!beat.replaced) judgeHint(v, out);
    } else {
      View v{engine, frame, sight, Shot{}, aspect, hud, screen, std::nullopt};
      judgeHud(v, out);
      judgeHint(v, out);
    }
    for (Finding& f : out) {
      auto same = std::find_if(merged.begin(), merged.end(), [&](const Finding& m) {
        return m.fault == f.fault && m.message == f.message;
      });
      if (same == merged.end()) {
        f.aspects = {aspect.name};
        merged.push_back(std::move(f));
      } else {
        same->aspects.push_back(aspect.name);
      }
    }
  }
  return merged;
}

}  // namespace direct
