/*
 * Works out what the canvas groups on an object and its ancestors do to its input and opacity.
 * Each query climbs the parent chain afresh and caches nothing, so a changed flag or alpha counts
 * from the next query. Disabled groups have no effect.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/Reflection.h"

namespace engine {

void CanvasGroup::SetAlpha(float value) {
  alpha = std::clamp(value, 0.0f, 1.0f);
}

bool CanvasGroup::allowsInput(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (auto* g : o->getComponents<CanvasGroup>())
      if (g->enabled() && (!g->interactable || !g->blocksRaycasts)) return false;
  return true;
}

bool CanvasGroup::receivesRaycasts(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (auto* g : o->getComponents<CanvasGroup>())
      if (g->enabled() && !g->blocksRaycasts) return false;
  return true;
}

// Nested fades multiply: enabled groups at 0.5 and 0.4 give 0.2, and with no enabled group the
// result stays 1.
float CanvasGroup::effectiveAlpha(const SceneObject& object) {
  float a = 1.0f;
  // The alpha field can be written without going through SetAlpha, so each factor is clamped again
  // here.
  for (const SceneObject* o = &object; o; o = o->parent())
    for (auto* g : o->getComponents<CanvasGroup>())
      if (g->enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
  return a;
}

}  // namespace engine

ENGINE_COMPONENT(engine::CanvasGroup, "CanvasGroup") {
  using engine::CanvasGroup;
  t.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.op("SetAlpha", &CanvasGroup::SetAlpha)
      .op("SetInteractable", &CanvasGroup::SetInteractable)
      .op("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}
