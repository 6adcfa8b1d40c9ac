#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"

namespace engine {

class SceneObject;

// The lens of a shot.
struct CameraLens {
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  static void fields(RecordFields<CameraLens>& f) {
    f.field("fieldOfView", &CameraLens::fieldOfView)
        .field("nearClipPlane", &CameraLens::nearClipPlane)
        .field("farClipPlane", &CameraLens::farClipPlane);
  }
};

// What a shot looks like this frame: pose and lens.
struct CameraState {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  CameraLens lens;

  // t = 0 gives a, t = 1 gives b.
  static CameraState lerp(const CameraState& a, const CameraState& b, float t);
};

class CameraNoise;

// A placed shot. The camera brains show the live virtual camera (enabled, on
// an object active in the hierarchy) of highest priority; among equals the
// one that went live last. The shot sits at its object's pose, or follows
// and aims at targets when they are set.
class VirtualCamera : public Component {
 public:
  int priority = 10;
  CameraLens lens;
  // Optional: keep `followOffset` (world axes) from this object's position.
  Ref<SceneObject> follow;
  glm::vec3 followOffset{0.0f, 2.0f, -4.0f};
  // Optional: turn the shot toward this object.
  Ref<SceneObject> lookAt;

  bool live() const { return alive() && isActiveAndEnabled(); }
  // The noise stage on this object, if any.
  CameraNoise* noise() const;
  // Pose and lens this frame, noise included.
  CameraState state() const;
  // When this camera last went live; breaks priority ties.
  uint64_t liveSince() const { return liveSince_; }

  void SetPriority(int value) { priority = value; }
  void SetFieldOfView(float value) { lens.fieldOfView = value; }
  void SetFarClipPlane(float value) { lens.farClipPlane = value; }

  void onEnable() override;
  void lateUpdate() override;

 private:
  uint64_t liveSince_ = 0;
};

// A virtual camera's handheld shake: a smooth wobble of the shot's rotation
// (degrees) and position (units), scaled by the two gains.
class CameraNoise : public Component {
 public:
  float amplitudeGain = 1.0f;
  float frequencyGain = 1.0f;
  float amplitude = 0.5f;  // degrees of rotation, a tenth of it in position
  float frequency = 1.0f;  // cycles per second

  // Rotation and position offsets at game time `t`.
  void offsets(double t, glm::quat& rotation, glm::vec3& position) const;

  void SetAmplitudeGain(float value) { amplitudeGain = value; }
  void SetFrequencyGain(float value) { frequencyGain = value; }
};

}  // namespace engine
