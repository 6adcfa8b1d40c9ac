#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <utility>

#include "engine/EngineSystem.h"
#include "engine/Reflection.h"
#include "engine/input/ScreenSpace.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

class Camera;
class Collider;

// What a component hears of a press on one of its object's colliders and of
// the drag that follows it. Screen points are in reference pixels, origin at
// the bottom left.
struct PointerEvent {
  glm::vec2 position{0.0f};       // the pointer now
  glm::vec2 pressPosition{0.0f};  // where the press began
  glm::vec2 delta{0.0f};          // moved since the last event of this press
  SceneObject* object = nullptr;  // the object pressed on
  Collider* collider = nullptr;   // its collider that the press ray hit
  glm::vec3 worldPoint{0.0f};     // where the press ray hit it
};

enum class CursorLockMode { None, Locked, Confined };

template <>
struct EnumNames<CursorLockMode> {
  static constexpr std::pair<CursorLockMode, const char*> values[] = {
      {CursorLockMode::None, "none"},
      {CursorLockMode::Locked, "locked"},
      {CursorLockMode::Confined, "confined"},
  };
};

// The one pointer (a finger or the mouse) and the cursor. A press casts a ray
// from the main camera through the pointer; the object of the nearest
// collider hit gets onPointerDown at once, onPointerDrag on every later frame
// while the pointer stays down, and onPointerUp on release. Triggers are not
// pressable. The front end and the input script feed it.
class PointerSystem final : public EngineSystem {
 public:
  explicit PointerSystem(Engine& engine) : EngineSystem(engine) {}

  // After the input script, before physics and components.
  int order() const override { return -900; }
  void beforeUpdate() override;
  nlohmann::json state() const override;
  const char* name() const override { return "pointer"; }

  void press(glm::vec2 screen);
  void moveTo(glm::vec2 screen);
  void release(glm::vec2 screen);

  glm::vec2 position() const { return position_; }
  bool isPressed() const { return pressed_; }
  // The object the current press landed on; null when it hit nothing or is gone.
  SceneObject* pressedObject() const { return target_.get(); }

  // The screen the pointer lives on; the front end sets the real one.
  glm::vec2 screenSize() const { return screenSize_; }
  // Once set, the main camera takes the screen's shape every frame, as a
  // window gives it, so a replay frames the scene as the session did.
  void setScreenSize(glm::vec2 size);

  // The main camera's view, or nothing when no camera is live.
  std::optional<CameraView> mainCameraView() const;
  // The nearest non-trigger collider under a screen point.
  std::optional<RaycastHit> pick(glm::vec2 screen) const;

  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  CursorLockMode cursorLock() const { return cursorLock_; }
  void setCursorLock(CursorLockMode mode) { cursorLock_ = mode; }

 private:
  enum class Hook { Down, Drag, Up };
  void dispatch(Hook hook, const PointerEvent& e);
  PointerEvent event() const;

  glm::vec2 position_{0.0f};
  glm::vec2 pressPosition_{0.0f};
  glm::vec2 lastSent_{0.0f};
  bool pressed_ = false;
  uint64_t pressFrame_ = 0;
  Ref<SceneObject> target_;
  Ref<Collider> collider_;
  glm::vec3 worldPoint_{0.0f};
  glm::vec2 screenSize_ = UIElement::referenceResolution;
  bool screenSet_ = false;
  bool cursorVisible_ = true;
  CursorLockMode cursorLock_ = CursorLockMode::None;
};

}  // namespace engine
