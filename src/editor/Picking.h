#pragma once

#include <glm/glm.hpp>

namespace engine {
class DrawList;
class SceneObject;
}  // namespace engine

namespace editor {

// The object drawn nearest along a ray (by the boxes around the frame's
// drawn items), or null. A box the ray starts inside (the ground under a
// free camera, a room around it) counts only when nothing else is hit.
const engine::SceneObject* pick(const engine::DrawList& items, glm::vec3 origin,
                                glm::vec3 direction);

}  // namespace editor
