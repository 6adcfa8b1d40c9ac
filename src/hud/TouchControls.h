#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/Ref.h"
#include "engine/input/KeyAxes.h"
#include "hud/HudLayout.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace ORV {

// Fingers on the HUD, the way a phone gives them: a finger lands on the
// topmost element that catches it. A button clicks when the finger lifts
// over it again; the movement stick, the look stick, the look track pad, the
// run button and the car's pedals and steering work while held; a finger
// that lands on no element reaches the world through the pointer. While an
// ad shows, its overlay takes every finger.
//
// Points are canvas units from the bottom left; the canvas is the pointer's
// screen (the window sets both). Before components update, the controls
// write the player's input; they write an axis only when what the fingers
// and keys hold changes, so an input script's move holds meanwhile. A finger
// or key that came and went between two steps (a tap quicker than a step,
// or a frame drawn with no step) still counts as held for the next step.
class TouchControls final : public engine::EngineSystem {
 public:
  // Track pad: degrees of turn per canvas unit dragged.
  static constexpr float kPadDegreesPerUnit = 0.15f;
  // Look stick: degrees per second at full tilt.
  static constexpr float kLookStickDegreesPerSecond = 150.0f;
  // Stick tilt, as a fraction of its radius, below which it reads as centred.
  static constexpr float kDeadZone = 0.08f;

  explicit TouchControls(engine::Engine& engine) : engine::EngineSystem(engine) {}

  // After the input script, before the pointer and the components.
  int order() const override { return -950; }
  void beforeUpdate() override;
  nlohmann::json state() const override;
  const char* name() const override { return "touch"; }

  void fingerDown(int64_t finger, glm::vec2 point);
  void fingerMove(int64_t finger, glm::vec2 point);
  void fingerUp(int64_t finger, glm::vec2 point);
  // Lifts every finger without clicking (the window lost focus).
  void releaseAll();
  void setKeys(const engine::KeyAxes& keys) {
    keys_ = keys;
    keysSinceStep_ = keysSinceStep_ | keys;
  }

  // Tilt of a held stick, for drawing its knob; none when no finger holds it.
  std::optional<glm::vec2> stickAxes(const engine::SceneObject& stick) const;
  // A finger holds this control or button.
  bool held(const engine::SceneObject& control) const;

  // Tilt of a stick laid out at `stick` with a finger at `point`: the offset
  // from its centre over its radius (half its shorter side), at most 1 long.
  static glm::vec2 stickAxesAt(const engine::UIRect& stick, glm::vec2 point);

 private:
  enum class Kind { Stick, LookStick, Pad, Hold, Tap, World, Ad, Swallowed };
  struct Finger {
    int64_t id = 0;
    Kind kind = Kind::Swallowed;
    ControlRole role = ControlRole::None;
    engine::Ref<engine::SceneObject> control;
    engine::Ref<engine::Button> button;
    engine::UIRect rect;
    glm::vec2 point{0.0f};
    bool read = false;  // by a step
  };

  Finger* find(int64_t id);
  const Finger* find(int64_t id) const;
  bool live(const Finger& f) const;
  HudLayout layout() const;

  std::vector<Finger> fingers_;
  // Lifted before any step read them: read once by the next.
  std::vector<Finger> lifted_;
  engine::KeyAxes keys_;
  engine::KeyAxes keysSinceStep_;  // pressed since the last step, even if let go
  glm::vec2 pendingLook_{0.0f};
  glm::vec2 lastMove_{0.0f};
  bool lastRun_ = false;
  std::optional<int64_t> pointerFinger_;
};

}  // namespace ORV
