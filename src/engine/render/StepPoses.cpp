/*
 * Smooths drawn motion between fixed steps. place() records which objects the frame shows,
 * beforeStep() notes their poses just before the step moves them, and the next place() shifts
 * their items to a pose between the noted one and the present one. The objects themselves are only
 * read.
 */
#include "engine/render/StepPoses.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void StepPoses::beforeStep() {
  for (auto& [key, before] : poses_) {
    const SceneObject* o = before.object.get();
    if (!o) continue;
    before.position = o->position();
    before.rotation = o->rotation();
    before.noted = true;
  }
}

bool StepPoses::pose(const SceneObject& object, double blend, glm::vec3& position,
                     glm::quat& rotation) const {
  auto it = poses_.find(&object);
  // The map is keyed by address, so the reference is compared too, in case a new object now lives
  // where an old one did.
  if (it == poses_.end() || !it->second.noted || it->second.object.get() != &object) return false;
  const Before& before = it->second;
  const glm::vec3 now = object.position();
  const glm::quat turned = object.rotation();
  if (now == before.position && turned == before.rotation) return false;
  if (glm::length(now - before.position) > kJump) return false;
  // At blend 0.25, an object that went from x = 0 to x = 1 is drawn at 0.25.
  const float t = static_cast<float>(blend);
  position = glm::mix(before.position, now, t);
  rotation = glm::slerp(before.rotation, turned, t);
  return true;
}

void StepPoses::place(DrawList& items, double blend, const SceneObject* also) {
  for (auto& [key, before] : poses_) before.shown = false;
  // Items come in runs of one object's solids: the correction of the last
  // object is kept for the next item.
  const SceneObject* last = nullptr;
  bool moved = false;
  glm::mat4 correction(1.0f);
  auto follow = [this](const SceneObject* o) {
    auto [it, added] = poses_.try_emplace(o);
    // A fresh entry has no noted pose, so its object is drawn where it stands until a step has
    // been noted.
    if (added || it->second.object.get() != o) it->second = Before{Ref<const SceneObject>(o)};
    it->second.shown = true;
  };
  for (DrawItem& item : items.items()) {
    const SceneObject* o = item.source;
    if (!o) continue;
    if (o != last) {
      last = o;
      follow(o);
      glm::vec3 p;
      glm::quat r;
      moved = pose(*o, blend, p, r);
      if (moved) {
        const glm::mat4 drawn = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(r);
        const glm::mat4 now =
            glm::translate(glm::mat4(1.0f), o->position()) * glm::mat4_cast(o->rotation());
        // Undoes the present pose and applies the drawn one in world space, so one matrix serves
        // all items of the object and their own offsets and scales survive.
        correction = drawn * glm::inverse(now);
      }
    }
    if (moved) item.model = correction * item.model;
  }
  if (also) follow(also);
  // Objects not shown in this frame are dropped, which also clears out entries of destroyed ones.
  std::erase_if(poses_, [](const auto& entry) { return !entry.second.shown; });
}

}  // namespace engine
