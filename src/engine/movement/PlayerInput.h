#pragma once

#include <glm/glm.hpp>

#include "engine/EngineSystem.h"

namespace engine {

// The player's control axes, written by whatever reads the controls (the
// input script, on-screen joysticks and buttons, the window's keys and mouse)
// and read by the movement components. `look` is a per-frame delta and is
// cleared at the end of every frame; the others hold until changed.
class PlayerInput final : public EngineSystem {
 public:
  explicit PlayerInput(Engine& engine) : EngineSystem(engine) {}

  glm::vec2 move{0.0f};  // x right, y forward; length clamped to 1
  bool run = false;
  glm::vec2 look{0.0f};  // degrees this frame: x yaw, y pitch
  bool jump = false;     // pressed this frame

  void setMove(glm::vec2 axes);
  void addLook(glm::vec2 degrees) { look += degrees; }
  void clear();

  int order() const override { return 1000; }
  void lateFrame() override;
  nlohmann::json state() const override;
  const char* name() const override { return "playerInput"; }
};

}  // namespace engine
