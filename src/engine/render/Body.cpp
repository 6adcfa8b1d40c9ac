/*
 * Settles which objects count toward a character's figure and whether that figure shows, walking
 * the object tree afresh on each call. bodyPartOf draws the boundary by climbing from an object
 * towards the character; standInOwner applies it to one capsule and figureShown to the whole
 * subtree, so both agree on where a body ends.
 */
#include "engine/render/Body.h"

#include <functional>

#include "engine/SceneObject.h"
#include "engine/animation/Animator.h"
#include "engine/render/Appearance.h"
#include "engine/render/Shape.h"

namespace engine {

namespace {

bool isBoneOf(const SceneObject& o, const Animator& animator) {
  for (const auto& b : animator.bones)
    if (b.transform.get() == &o) return true;
  return false;
}

}  // namespace

bool bodyPartOf(const SceneObject& o, const SceneObject& character) {
  const Animator* animator = character.getComponent<Animator>();
  if (!animator) return false;
  for (const SceneObject* at = &o; at; at = at->parent()) {
    if (at == &character) return true;
    // The character test has to come first: the character has an Animator itself and would be
    // turned away here.
    if (at->getComponent<Animator>() || isBoneOf(*at, *animator)) return false;
  }
  return false;
}

const SceneObject* standInOwner(const Shape& shape) {
  if (shape.shape != ShapeKind::Capsule) return nullptr;
  // The nearest animator upward is the one candidate; a bone in between gives nullptr, not a
  // search further up.
  for (const SceneObject* at = &shape.object(); at; at = at->parent())
    if (at->getComponent<Animator>()) return bodyPartOf(shape.object(), *at) ? at : nullptr;
  return nullptr;
}

bool figureShown(const SceneObject& character) {
  bool authored = false, shown = false, drawnAsItself = false;
  std::function<void(const SceneObject&, bool)> walk = [&](const SceneObject& o, bool active) {
    if (o.destroying() || !bodyPartOf(o, character)) return;
    // The character's own activeSelf is left out, so switching it off does not count as hiding the
    // body.
    active = active && (&o == &character || o.activeSelf());
    for (auto* s : o.getComponents<Shape>()) {
      if (s->shape != ShapeKind::Capsule) {
        drawnAsItself = true;
        continue;
      }
      authored = true;
      shown |= active && s->enabled();
    }
    // The character's own look says it is a person, but not whether it shows.
    if (&o != &character)
      for (auto* a : o.getComponents<Appearance>()) {
        authored = true;
        shown |= active && a->enabled();
      }
    for (auto& child : o.children()) walk(*child, active);
  };
  walk(character, true);
  if (authored) return shown;
  return !drawnAsItself || character.getComponent<Appearance>();
}

}  // namespace engine
