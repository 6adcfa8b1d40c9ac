/*
 * Chooses the shot for each camera brain and writes it to a Camera once a frame.
 * CameraSystem::lateFrame() first steps the clearances, then has each enabled brain evaluate: pick
 * a virtual camera, start or advance a blend, lay a timeline override over the result, and write
 * pose and lens. The blend settings are copied when the pick changes, so editing defaultBlend does
 * not disturb a running blend. Brains join the system when enabled and leave it when disabled.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/camera/CameraClearance.h"

namespace engine {

float CameraBlend::evaluate(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (style) {
    case CameraBlendStyle::Cut:
      return 1.0f;
    case CameraBlendStyle::EaseInOut:
      return t * t * (3.0f - 2.0f * t);
    case CameraBlendStyle::EaseIn:
      return t * t;
    case CameraBlendStyle::EaseOut:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case CameraBlendStyle::HardIn:
      return t * t * t;
    case CameraBlendStyle::HardOut:
      return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    case CameraBlendStyle::Linear:
      return t;
    case CameraBlendStyle::Custom: {
      if (curve.empty()) return t;
      // Before the first key its value holds, except that t 0 gives 0. Between keys (0.2, 0.1) and
      // (0.6, 0.9), t 0.4 gives 0.5.
      if (t <= curve.front().x) return t <= 0 ? 0.0f : curve.front().y;
      for (size_t i = 1; i < curve.size(); ++i)
        if (t <= curve[i].x) {
          glm::vec2 a = curve[i - 1], b = curve[i];
          float span = b.x - a.x;
          return span <= 0 ? b.y : glm::mix(a.y, b.y, (t - a.x) / span);
        }
      return t >= 1 ? 1.0f : curve.back().y;
    }
  }
  return t;
}

float CameraBrain::blendProgress() const {
  // Returning early for a time of 0 also avoids the division below.
  if (!blending_ || blend_.time <= 0) return 1.0f;
  return std::clamp(static_cast<float>(elapsed_ / blend_.time), 0.0f, 1.0f);
}

Camera* CameraBrain::outputCamera() const {
  if (Camera* c = camera.get()) return c;
  return object().getComponent<Camera>();
}

VirtualCamera* CameraBrain::pick() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : engine().findObjectsOfType<VirtualCamera>()) {
    if (!v->live()) continue;
    // On equal priority the larger liveSince() wins, so the result does not hang on the order in
    // which the objects are found.
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->liveSince() > best->liveSince()))
      best = v;
  }
  return best;
}

void CameraBrain::setOverride(const void* source, VirtualCamera* from, VirtualCamera* to,
                              float weight) {
  weight = std::clamp(weight, 0.0f, 1.0f);
  for (auto& o : overrides_)
    if (o.source == source) {
      // Updating in place keeps the entry's position in the list, and evaluate() searches from the
      // back. A source moves to the front of the choice only by being cleared and set again.
      o.from.reset(from);
      o.to.reset(to);
      o.weight = weight;
      return;
    }
  overrides_.push_back({source, from, to, weight});
}

void CameraBrain::clearOverride(const void* source) {
  std::erase_if(overrides_, [&](const Override& o) { return o.source == source; });
}

void CameraBrain::evaluate(double deltaTime) {
  VirtualCamera* live = pick();
  if (!havePick_) {
    // The first pick is shown at once, with no blend, since there is no earlier shot to come from.
    if (live) {
      active_.reset(live);
      output_ = live->state();
      havePick_ = true;
    }
  } else if (live != active_.get() && live) {
    // Blend from whatever is on screen now, with the default blend as it
    // stands at this moment.
    fromLive_ = !blending_ && active_;
    // A change while no blend runs follows the outgoing camera as it moves. A change in the middle
    // of a blend starts from the frozen from_ instead, because the mixed shot on screen belongs to
    // no single camera and using one would make the picture jump.
    previous_ = active_;
    from_ = output_;
    blend_ = defaultBlend;
    elapsed_ = 0.0;
    active_.reset(live);
    blending_ = blend_.style != CameraBlendStyle::Cut && blend_.time > 0;
  } else if (blending_) {
    // Time is not added in the frame the pick changes, so a blend starts exactly on the old shot.
    // With a time of 2 s and steps of 0.5 s, the next frame is at t 0.25.
    elapsed_ += deltaTime;
  }

  if (VirtualCamera* a = active_.get()) {
    CameraState target = a->state();
    if (blending_ && elapsed_ >= blend_.time) blending_ = false;
    if (blending_) {
      CameraState from = fromLive_ && previous_ ? previous_->state() : from_;
      output_ = CameraState::lerp(from, target,
                                  blend_.evaluate(static_cast<float>(elapsed_ / blend_.time)));
    } else {
      output_ = target;
    }
  }
  // Kept apart so that an override without a from camera blends from the brain's own shot rather
  // than from an overridden one.
  normal_ = output_;

  // The latest timeline override that still has a shot wins.
  for (auto it = overrides_.rbegin(); it != overrides_.rend(); ++it) {
    VirtualCamera* to = it->to.get();
    // An entry whose target is gone is passed over and the next older one gets its turn. Only one
    // override is applied; they do not stack.
    if (!to) continue;
    CameraState from = it->from ? it->from->state() : normal_;
    output_ = CameraState::lerp(from, to->state(), it->weight);
    overrideShot_.reset(to);
    break;
  }
  if (overrides_.empty()) overrideShot_.reset();

  if (Camera* cam = outputCamera()) {
    // Written on every evaluation, so a field of view or clip plane set on the Camera elsewhere
    // lasts only until the next one. The aspect is left alone.
    cam->setPose(output_.position, output_.rotation);
    cam->fieldOfView = output_.lens.fieldOfView;
    cam->nearClipPlane = output_.lens.nearClipPlane;
    cam->farClipPlane = output_.lens.farClipPlane;
  }
}

nlohmann::json CameraBrain::describeState() const {
  auto pathOr = [](const VirtualCamera* v) {
    return v ? nlohmann::json(v->object().path()) : nlohmann::json();
  };
  nlohmann::json j = {{"brain", object().path()},
                      {"camera", pathOr(active_.get())},
                      {"blending", blending_},
                      {"progress", blendProgress()}};
  if (blending_) {
    j["from"] = pathOr(previous_.get());
    j["blend"] = {{"style", Codec<CameraBlendStyle>::write(blend_.style)}, {"time", blend_.time}};
  }
  if (!overrides_.empty()) j["timelineShot"] = pathOr(overrideShot_.get());
  return j;
}

void CameraBrain::onEnable() {
  engine().system<CameraSystem>().add(*this);
}

void CameraBrain::onDisable() {
  if (auto* s = engine().findSystem<CameraSystem>()) s->remove(*this);
}

// ---- CameraSystem -------------------------------------------------------------

void CameraSystem::add(CameraBrain& brain) {
  // Empty references are dropped here, and a brain already listed is not added twice, which would
  // advance its blends twice a frame.
  std::erase_if(brains_, [](const Ref<CameraBrain>& r) { return !r; });
  for (auto& r : brains_)
    if (r.get() == &brain) return;
  brains_.emplace_back(&brain);
}

void CameraSystem::remove(CameraBrain& brain) {
  std::erase_if(brains_, [&](const Ref<CameraBrain>& r) { return !r || r.get() == &brain; });
}

std::vector<CameraBrain*> CameraSystem::brains() const {
  // Returns a separate list, so a brain that is enabled or disabled during lateFrame() does not
  // change the one being looped over.
  std::vector<CameraBrain*> out;
  for (auto& r : brains_)
    if (CameraBrain* b = r.get(); b && b->isActiveAndEnabled()) out.push_back(b);
  return out;
}

void CameraSystem::lateFrame() {
  // Shots keep out of walls before the brains look at them.
  for (CameraClearance* c : engine_.findObjectsOfType<CameraClearance>())
    if (c->isActiveAndEnabled())
      engine_.guard(c, "camera clearance", [&] { c->step(engine_.time().deltaTime); });
  for (CameraBrain* b : brains()) {
    // With game time stopped, a brain that ignores the time scale can still finish its blend.
    double dt = b->ignoreTimeScale ? engine_.time().unscaledDeltaTime : engine_.time().deltaTime;
    engine_.guard(b, "camera brain", [&] { b->evaluate(dt); });
  }
}

nlohmann::json CameraSystem::state() const {
  nlohmann::json list = nlohmann::json::array();
  for (CameraBrain* b : brains()) list.push_back(b->describeState());
  return {{"brains", list}};
}

}  // namespace engine

ENGINE_COMPONENT(engine::CameraBrain, "CameraBrain") {
  t.field("defaultBlend", &engine::CameraBrain::defaultBlend)
      .field("ignoreTimeScale", &engine::CameraBrain::ignoreTimeScale)
      .field("camera", &engine::CameraBrain::camera);
}
