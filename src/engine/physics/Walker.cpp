/*
 * Keeps at most one walk per object and moves each a step closer to its target every frame. The
 * script command checks its arguments, then returns an action that finds the object and calls
 * walk(). From there beforeUpdate() does the moving, and stop() ends a walk on request or on
 * arrival. Entries whose object has gone are passed over until the next stop() clears them.
 */
#include "engine/physics/Walker.h"

#include <cmath>
#include <stdexcept>

#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Reflection.h"
#include "engine/physics/CharacterController.h"

namespace engine {

void WalkSystem::walk(SceneObject& object, glm::vec3 target, float speed) {
  stop(object);
  walks_.push_back({&object, target, speed});
}

void WalkSystem::stop(const SceneObject& object) {
  std::erase_if(walks_, [&](const Walk& w) { return !w.object || w.object.get() == &object; });
}

bool WalkSystem::walking(const SceneObject& object) const {
  for (auto& w : walks_)
    if (w.object.get() == &object) return true;
  return false;
}

void WalkSystem::beforeUpdate() {
  const float dt = static_cast<float>(engine_.time().deltaTime);
  // Loops over a copy, because stop() on arrival erases from walks_ and would invalidate the
  // iteration.
  auto list = walks_;
  for (auto& w : list) {
    SceneObject* o = w.object.get();
    if (!o) continue;
    if (dt <= 0 || !o->activeInHierarchy()) continue;  // paused, or switched off: wait
    CharacterController* cc = o->getComponent<CharacterController>();
    const bool onFoot = cc && cc->isActiveAndEnabled();
    glm::vec3 to = w.target - o->position();
    if (onFoot) to.y = 0;  // gravity keeps the feet on the ground
    const float left = glm::length(to);
    // The cap prevents overshoot: with 0.05 left, speed 3 and dt 0.02, a step of 0.06 becomes
    // 0.05.
    const float stepLength = std::min(left, w.speed * dt);
    if (left > 1e-5f) {
      glm::vec3 delta = to / left * stepLength;
      if (onFoot)
        cc->move(delta);
      else
        o->setPosition(o->position() + delta);
      // Face the way it walks.
      if (std::abs(delta.x) + std::abs(delta.z) > 1e-6f)
        o->setRotation(glm::angleAxis(std::atan2(delta.x, delta.z), glm::vec3(0, 1, 0)));
    }
    // A capped step leaves exactly 0 here, so the walk ends in the frame that covers the last
    // stretch.
    if (left - stepLength <= 1e-4f) stop(*o);
  }
}

nlohmann::json WalkSystem::state() const {
  nlohmann::json list = nlohmann::json::array();
  for (auto& w : walks_)
    if (SceneObject* o = w.object.get())
      list.push_back({{"object", o->path()},
                      {"target", {w.target.x, w.target.y, w.target.z}},
                      {"speed", w.speed}});
  return {{"walking", list}};
}

namespace {

bool parseNumber(const std::string& s, float& out) {
  if (s.empty()) return false;
  size_t used = 0;
  try {
    double d = std::stod(s, &used);
    // stod stops at the first character it cannot use, so "1.5x" gives 3 against a size of 4 and
    // is refused. It also accepts "inf" and "nan", which isfinite turns away.
    if (used != s.size() || !std::isfinite(d)) return false;
    out = static_cast<float>(d);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// walk PATH X Y Z SPEED
const bool registered = [] {
  InputScript::registerCommand(
      "walk", [](const std::vector<std::string>& args, std::string& error) -> InputScript::Action {
        if (args.size() != 5) {
          error = "walk takes PATH X Y Z SPEED";
          return {};
        }
        glm::vec3 target;
        float speed;
        for (int i = 0; i < 3; ++i)
          if (!parseNumber(args[1 + i], target[i])) {
            error = "walk: \"" + args[1 + i] + "\" is not a number";
            return {};
          }
        if (!parseNumber(args[4], speed) || speed <= 0) {
          error = "walk: the speed must be a positive number";
          return {};
        }
        std::string path = args[0];
        // Captures copies, since args is a reference that may not outlive the parse. The path is
        // looked up only when the action runs.
        return [path, target, speed](Engine& engine) {
          std::string why;
          SceneObject* o = asSceneObject(findByPath(engine, path, why));
          if (!o) throw std::runtime_error("walk: no object \"" + path + "\"");
          engine.system<WalkSystem>().walk(*o, target, speed);
        };
      });
  return true;
}();

}  // namespace

}  // namespace engine
