#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>

#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/render/DrawList.h"

namespace engine {

// The game moves in fixed steps while the display draws at its own rate: a
// frame drawn between two steps shows each drawn object part of the way from
// where it stood before the last step to where it stands now, so that motion
// stays smooth at 30, 90 or 144 frames a second. Only the drawing moves; the
// objects keep the poses the steps gave them.
class StepPoses {
 public:
  // A step that moves an object farther than this was a jump (a respawn, a
  // cut to another place): it is drawn where it landed.
  static constexpr float kJump = 2.0f;

  // Notes where the objects that the last drawn frame showed stand; call it
  // right before each step.
  void beforeStep();

  // Moves the items of the objects that moved in the last step back along
  // their way by 1 - `blend` of it (`blend` as StepClock gives it), and
  // follows the objects they stand for, and `also` (the camera's object),
  // through the next steps.
  void place(DrawList& items, double blend, const SceneObject* also = nullptr);

  // Where `object` is drawn at `blend`; false when it has not been followed
  // through the last step or did not move in it (it is drawn where it is).
  bool pose(const SceneObject& object, double blend, glm::vec3& position,
            glm::quat& rotation) const;

  size_t followed() const { return poses_.size(); }

 private:
  struct Before {
    Ref<const SceneObject> object;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool noted = false;  // since it was first followed
    bool shown = false;  // in the frame being placed
  };
  std::unordered_map<const SceneObject*, Before> poses_;
};

}  // namespace engine
