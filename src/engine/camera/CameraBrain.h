#pragma once

#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineSystem.h"
#include "engine/Reflection.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"

namespace engine {

enum class CameraBlendStyle { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear, Custom };

template <>
struct EnumNames<CameraBlendStyle> {
  static constexpr std::pair<CameraBlendStyle, const char*> values[] = {
      {CameraBlendStyle::Cut, "cut"},       {CameraBlendStyle::EaseInOut, "easeInOut"},
      {CameraBlendStyle::EaseIn, "easeIn"}, {CameraBlendStyle::EaseOut, "easeOut"},
      {CameraBlendStyle::HardIn, "hardIn"}, {CameraBlendStyle::HardOut, "hardOut"},
      {CameraBlendStyle::Linear, "linear"}, {CameraBlendStyle::Custom, "custom"},
  };
};

// How the brain goes from one shot to the next.
struct CameraBlend {
  CameraBlendStyle style = CameraBlendStyle::EaseInOut;
  float time = 2.0f;  // seconds
  // For the custom style: (t, value) keys, t rising from 0 to 1, value
  // interpolated linearly between keys; no keys reads as linear.
  std::vector<glm::vec2> curve;

  // Blend progress for t in [0, 1]; 0 gives 0 and 1 gives 1 for every style.
  float evaluate(float t) const;
  bool operator==(const CameraBlend&) const = default;

  static void fields(RecordFields<CameraBlend>& f) {
    f.field("style", &CameraBlend::style)
        .field("time", &CameraBlend::time)
        .field("curve", &CameraBlend::curve);
  }
};

// Picks the shot for the camera on its object (or `camera` when set) every
// frame, after late updates: the live virtual camera of highest priority,
// blended to with `defaultBlend` when the pick changes. A timeline's camera
// track overrides the pick while its clips play.
class CameraBrain : public Component {
 public:
  CameraBlend defaultBlend;
  // Blends count real time instead of game time.
  bool ignoreTimeScale = false;
  // The camera driven; empty means the Camera on this object.
  Ref<Camera> camera;

  // The shot being shown or blended to; null before the first pick.
  VirtualCamera* activeCamera() const { return active_.get(); }
  bool isBlending() const { return blending_; }
  // 0 at the start of a blend, 1 when it is done (and when not blending).
  float blendProgress() const;
  // What the brain shows after the last evaluation.
  const CameraState& output() const { return output_; }
  Camera* outputCamera() const;

  void setDefaultBlend(const CameraBlend& blend) { defaultBlend = blend; }

  // Timeline camera tracks: show `to` blended from `from` by `weight` (0..1);
  // a null `from` blends from the brain's own pick. One override per source;
  // the latest set wins.
  void setOverride(const void* source, VirtualCamera* from, VirtualCamera* to, float weight);
  void clearOverride(const void* source);
  bool overridden() const { return !overrides_.empty(); }

  // Picks, blends and writes the camera. Called by the camera system.
  void evaluate(double deltaTime);
  nlohmann::json describeState() const;

  void onEnable() override;
  void onDisable() override;

 private:
  struct Override {
    const void* source;
    Ref<VirtualCamera> from;
    Ref<VirtualCamera> to;
    float weight;
  };
  VirtualCamera* pick() const;

  Ref<VirtualCamera> active_;
  Ref<VirtualCamera> previous_;
  CameraState from_;  // what was shown when the current blend began
  CameraState output_;
  CameraState normal_;  // the pick's output, before timeline overrides
  Ref<VirtualCamera> overrideShot_;
  bool fromLive_ = false;  // blend from the previous camera as it moves
  CameraBlend blend_;
  bool blending_ = false;
  bool havePick_ = false;
  double elapsed_ = 0.0;
  std::vector<Override> overrides_;
};

// Evaluates every live camera brain after late updates; the state dump
// shows each brain's shot and blend.
class CameraSystem final : public EngineSystem {
 public:
  explicit CameraSystem(Engine& engine) : EngineSystem(engine) {}
  int order() const override { return 200; }
  void lateFrame() override;
  nlohmann::json state() const override;
  const char* name() const override { return "cameras"; }

  void add(CameraBrain& brain);
  void remove(CameraBrain& brain);
  std::vector<CameraBrain*> brains() const;
  // Orders cameras going live, for priority ties.
  uint64_t nextLiveSerial() { return ++liveSerial_; }

 private:
  std::vector<Ref<CameraBrain>> brains_;
  uint64_t liveSerial_ = 0;
};

}  // namespace engine
