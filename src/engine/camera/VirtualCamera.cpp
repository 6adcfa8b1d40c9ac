/*
 * Turns a scene object into a camera shot. Late update moves the object to its follow target and
 * aims it, and state() then reads that pose, passes the position through the clearance component
 * and lays the noise on top. Clearance and noise change just the returned copy, so a shake does
 * not build up in the object's transform from frame to frame.
 */
#include "engine/camera/VirtualCamera.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraClearance.h"

namespace engine {

// Each part is blended on its own, the rotation along the arc between the two. A field of view
// going from 60 to 40 gives 55 at t = 0.25. t is not clamped here.
CameraState CameraState::lerp(const CameraState& a, const CameraState& b, float t) {
  CameraState s;
  s.position = glm::mix(a.position, b.position, t);
  s.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, t));
  s.lens.fieldOfView = glm::mix(a.lens.fieldOfView, b.lens.fieldOfView, t);
  s.lens.nearClipPlane = glm::mix(a.lens.nearClipPlane, b.lens.nearClipPlane, t);
  s.lens.farClipPlane = glm::mix(a.lens.farClipPlane, b.lens.farClipPlane, t);
  return s;
}

CameraNoise* VirtualCamera::noise() const {
  return object().getComponent<CameraNoise>();
}

CameraState VirtualCamera::state() const {
  CameraState s;
  s.position = object().position();
  s.rotation = object().rotation();
  s.lens = lens;
  // Clearance comes before the noise, so it places the steady position and the shake is added to
  // the result.
  if (auto* c = object().getComponent<CameraClearance>(); c && c->isActiveAndEnabled())
    s.position = c->place(s.position);
  if (CameraNoise* n = noise(); n && n->isActiveAndEnabled()) {
    glm::quat r;
    glm::vec3 p;
    n->offsets(engine().time().time, r, p);
    s.rotation = glm::normalize(s.rotation * r);
    // The offset is turned by the already shaken rotation, so it runs along the shot's own axes
    // rather than the world's.
    s.position += s.rotation * p;
  }
  return s;
}

void VirtualCamera::onEnable() {
  // Taken at each enable, so switching a camera off and on again puts it ahead of others of equal
  // priority.
  liveSince_ = engine().system<CameraSystem>().nextLiveSerial();
}

void VirtualCamera::lateUpdate() {
  SceneObject& o = object();
  // Following comes first because the aim below is measured from the new position.
  if (SceneObject* f = follow.get()) o.setPosition(f->position() + followOffset);
  if (SceneObject* l = lookAt.get()) {
    glm::vec3 d = l->position() - o.position();
    // A target at the camera's own position gives no direction to normalize, so the old rotation
    // stays.
    if (glm::length(d) > 1e-5f) {
      glm::vec3 dir = glm::normalize(d);
      // Looking almost straight up or down, say dir.y = 0.9995, world up is nearly parallel to the
      // view and cannot fix the roll, so Z takes its place.
      glm::vec3 up = std::abs(dir.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
      o.setRotation(glm::quatLookAtLH(dir, up));
    }
  }
}

void CameraNoise::offsets(double t, glm::quat& rotation, glm::vec3& position) const {
  const float a = amplitude * amplitudeGain;
  // The phase stays in double so that it keeps its precision as game time grows; only the sines
  // are narrowed to float.
  const double w = glm::two_pi<double>() * frequency * frequencyGain * t;
  // Three incommensurate sines read as a handheld wobble and stay deterministic.
  glm::vec3 wobble(static_cast<float>(std::sin(w + 0.3)),
                   static_cast<float>(std::sin(w * 1.37 + 1.1)),
                   static_cast<float>(std::sin(w * 0.71 + 2.3)));
  rotation = eulerDegrees(wobble * a);
  // With amplitude 0.5 and gain 1, each axis swings up to 0.5 degrees and 0.05 units.
  position = wobble * (a * 0.1f);
}

}  // namespace engine

ENGINE_COMPONENT(engine::VirtualCamera, "VirtualCamera") {
  t.field("priority", &engine::VirtualCamera::priority)
      .field("lens", &engine::VirtualCamera::lens)
      .field("follow", &engine::VirtualCamera::follow)
      .field("followOffset", &engine::VirtualCamera::followOffset)
      .field("lookAt", &engine::VirtualCamera::lookAt)
      .op("SetPriority", &engine::VirtualCamera::SetPriority)
      .op("SetFieldOfView", &engine::VirtualCamera::SetFieldOfView)
      .op("SetFarClipPlane", &engine::VirtualCamera::SetFarClipPlane);
}

ENGINE_COMPONENT(engine::CameraNoise, "CameraNoise") {
  t.field("amplitudeGain", &engine::CameraNoise::amplitudeGain)
      .field("frequencyGain", &engine::CameraNoise::frequencyGain)
      .field("amplitude", &engine::CameraNoise::amplitude)
      .field("frequency", &engine::CameraNoise::frequency)
      .op("SetAmplitudeGain", &engine::CameraNoise::SetAmplitudeGain)
      .op("SetFrequencyGain", &engine::CameraNoise::SetFrequencyGain);
}
