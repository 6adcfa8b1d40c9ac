/*
 * Gathers what one frame shows of the world into lists that a renderer can draw. The light is
 * chosen and the figures are posed first, because the walk over the objects reads both. Each
 * object then adds its shapes, its self-drawing components, its figure with a soft shadow if it
 * has an animator, and its world text. In debug mode the same walk also adds collider outlines and
 * labels with names and states.
 */
#include "engine/render/SceneDraw.h"

#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Body.h"
#include "engine/render/Shape.h"
#include "engine/ui/WorldText.h"

namespace engine {

namespace {

// A steady pastel per name, so every character keeps its colour.
glm::vec4 colorOfName(const std::string& name) {
  // This is the 32-bit FNV-1a hash, which depends on the bytes of the name alone, so the colour is
  // the same from run to run.
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  // The hue runs from 0 to just under 6, one unit for each sixth of the colour wheel. A remainder
  // of 90 gives hue 1.5 and x 0.5, which is the colour (0.5, 1, 0).
  const float hue = static_cast<float>(h % 360) / 60.0f;
  const float x = 1.0f - std::abs(std::fmod(hue, 2.0f) - 1.0f);
  glm::vec3 rgb = hue < 1   ? glm::vec3(1, x, 0)
                  : hue < 2 ? glm::vec3(x, 1, 0)
                  : hue < 3 ? glm::vec3(0, 1, x)
                  : hue < 4 ? glm::vec3(0, x, 1)
                  : hue < 5 ? glm::vec3(x, 0, 1)
                            : glm::vec3(1, 0, x);
  // Mixing in white and then dimming keeps each channel between 0.315 and 0.9.
  return {glm::mix(rgb, glm::vec3(1.0f), 0.35f) * 0.9f, 1.0f};
}

// Prefers the layer's next state and falls back to the current one when the next state's name is
// empty.
std::string playing(const Animator& animator, int layer) {
  const std::string next = animator.nextState(layer);
  return next.empty() ? animator.currentState(layer) : next;
}

// `carried` moves a shape that hangs from a character's bone to where the
// figure holds it.
void addShape(DrawList& list, const Shape& s, const glm::mat4& carried) {
  const glm::mat4 base = carried * s.placement();
  const SceneObject* o = &s.object();
  // Remembers where this shape's items begin, so that glow below changes these and not the items
  // of earlier shapes.
  const size_t first = list.size();
  switch (s.shape) {
    case ShapeKind::Box:
      list.add(Mesh::Box, glm::scale(base, s.size), s.color, o);
      break;
    case ShapeKind::Plane:
      list.add(Mesh::Plane, glm::scale(base, {s.size.x, 1, s.size.z}), s.color, o);
      break;
    case ShapeKind::Sphere:
      list.add(Mesh::Sphere, glm::scale(base, glm::vec3(s.size.x)), s.color, o);
      break;
    case ShapeKind::Capsule:
      list.capsule(base, s.size.x, s.size.y, s.color, o);
      break;
  }
  if (s.glow)
    for (size_t i = first; i < list.size(); ++i) {
      list.items()[i].emissive = true;
      list.items()[i].castsShadow = false;
    }
}

// The twelve edges of a box given by its eight corners (bit 0: x, 1: y, 2: z).
void boxEdges(std::vector<DebugLine>& lines, const glm::vec3 (&c)[8], glm::vec4 color) {
  // An edge joins two corners whose numbers differ in one bit, and it is added only from the
  // corner where that bit is clear. Corner 0 starts three edges and corner 7 none, so the twelve
  // come out once each.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) lines.push_back({c[i], c[i | bit], color});
}

// A box collider is outlined along its own axes; other kinds get the axis-aligned box of their
// world bounds. Corner 5 has bits 0 and 2 set, so it lies at high x, low y and high z.
void outline(std::vector<DebugLine>& lines, const Collider& collider) {
  const glm::vec4 color =
      collider.isTrigger ? glm::vec4(1.0f, 0.85f, 0.2f, 0.9f) : glm::vec4(0.3f, 1.0f, 0.5f, 0.9f);
  glm::vec3 corners[8];
  if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    glm::vec3 centre, half;
    glm::mat3 axes;
    box->worldBox(centre, axes, half);
    for (int i = 0; i < 8; ++i)
      corners[i] = centre + axes[0] * (i & 1 ? half.x : -half.x) +
                   axes[1] * (i & 2 ? half.y : -half.y) + axes[2] * (i & 4 ? half.z : -half.z);
  } else {
    const Bounds b = collider.worldBounds();
    for (int i = 0; i < 8; ++i)
      corners[i] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                    i & 4 ? b.max.z : b.min.z};
  }
  boxEdges(lines, corners, color);
}

}  // namespace

std::string characterState(const SceneObject& character) {
  const Animator* animator = character.getComponent<Animator>();
  if (!animator || animator->layerCount() == 0) return {};
  const int action = animator->getLayerIndex("Action");
  if (action >= 0) {
    const AnimatorLayer* layer = animator->layer(action);
    const std::string state = playing(*animator, action);
    // The layer's first state counts as resting, and only then may the first layer's state be
    // shown instead.
    const bool resting = layer && !layer->states.empty() && state == layer->states.front().name;
    // When the action layer is itself layer 0 there is no other layer to fall back to, so even its
    // resting state is returned.
    if (!resting || action == 0) return state;
  }
  return playing(*animator, 0);
}

void gatherScene(const Engine& engine, SceneFrame& frame, bool debug) {
  // The lists start empty on each gather, but the figures are kept because their poses carry on
  // from the last frame.
  frame.items.clear();
  frame.labels.clear();
  frame.lines.clear();
  frame.light = Lighting::current(engine);
  frame.figures.update(engine);
  DrawList& list = frame.items;

  engine.forEachObject(
      [&](SceneObject& o) {
        if (o.destroying()) return;
        for (auto* s : o.getComponents<Shape>()) {
          // A character's capsule stand-ins are drawn as its figure.
          if (!s->enabled() || standInOwner(*s)) continue;
          addShape(list, *s, frame.figures.carried(o));
        }
        // Drawable is a separate interface beside Component, so a cast finds which components have
        // it. Disabled components add neither solids nor outlines.
        for (auto& c : o.components()) {
          if (!c->enabled()) continue;
          if (auto* d = dynamic_cast<const Drawable*>(c.get())) d->addTo(list, frame.light);
          if (debug)
            if (auto* collider = dynamic_cast<const Collider*>(c.get()))
              outline(frame.lines, *collider);
        }
        // Without a capsule collider the body keeps its default size and centre.
        if (o.getComponent<Animator>()) {
          CharacterBody body;
          if (auto* c = o.getComponent<CapsuleCollider>()) {
            body.diameter = c->radius * 2;
            body.height = c->height;
            body.center = c->center;
          }
          body.color = colorOfName(o.name());
          // Hidden with its body (a cutscene, a car).
          if (!figureShown(o)) return;
          addCharacter(list, o, body, frame.figures);
          // A soft shadow at the feet grounds the figure.
          DrawItem blob;
          // A sphere flattened to 0.02 high makes the disc, 1.3 times as wide as the body: 0.78
          // for the default diameter of 0.6. It is built from the position alone, so it stays
          // level when the character tilts.
          blob.mesh = Mesh::Sphere;
          blob.model =
              glm::scale(glm::translate(glm::mat4(1.0f), o.position() + glm::vec3(0, 0.02f, 0)),
                         {body.diameter * 1.3f, 0.02f, body.diameter * 1.3f});
          blob.color = {0.05f, 0.05f, 0.08f, 0.35f};
          blob.castsShadow = false;
          blob.source = &o;
          list.add(blob);
          if (debug) {
            // The label sits 0.1 above the top of the body in local space, at y = 0.9 + 0.9 + 0.1
            // = 1.9 for the default body.
            const std::string state = characterState(o);
            frame.labels.push_back(
                {o.localToWorld() *
                     glm::vec4(body.center + glm::vec3(0, body.height * 0.5f + 0.1f, 0), 1.0f),
                 "<b>" + o.name() + "</b>" +
                     (state.empty() ? "" : "\n<size=80%>" + state + "</size>"),
                 {1, 1, 1, 1},
                 0.0f,
                 true});
          }
        }
        // A character whose figure is hidden has already left through the return above, so its
        // world text is not shown either.
        if (auto* t = o.getComponent<WorldText>(); t && t->enabled())
          frame.labels.push_back({o.position(), t->text, t->color, t->fontSize});
      },
      false);
}

}  // namespace engine
