#pragma once

#include "engine/Component.h"

namespace engine {

// Fades and gates input for a UI subtree. A group that is not interactable or
// does not block raycasts lets no press through to the buttons under it.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  void SetAlpha(float value);
  void SetInteractable(bool value) { interactable = value; }
  void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }

  // False when an enabled group on `object` or an ancestor turns input off.
  static bool allowsInput(const SceneObject& object);
  // False when an enabled group on `object` or an ancestor lets raycasts
  // through it (whether or not it is interactable).
  static bool receivesRaycasts(const SceneObject& object);
  // The product of the alphas of the enabled groups on `object` and above.
  static float effectiveAlpha(const SceneObject& object);
};

}  // namespace engine
