#pragma once

#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineSystem.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace engine {

// What a tween drives on its own scene object.
enum class TweenProperty {
  LocalPosition,  // from/to xyz
  LocalRotation,  // from/to xyz, Euler degrees
  LocalScale,     // from/to xyz
  CanvasAlpha,    // from/to x, the object's CanvasGroup alpha
  TextAlpha,      // from/to x, the alpha of the object's Text or WorldText colour
  Color,          // from/to rgba, the colour of the object's Text, WorldText or UIElement
};

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

enum class LoopType { Restart, Yoyo };

// Eased progress for t in [0, 1]; every curve maps 0 to 0 and 1 to 1.
float ease(Ease e, float t);

template <>
struct EnumNames<TweenProperty> {
  static constexpr std::pair<TweenProperty, const char*> values[] = {
      {TweenProperty::LocalPosition, "localPosition"},
      {TweenProperty::LocalRotation, "localRotation"},
      {TweenProperty::LocalScale, "localScale"},
      {TweenProperty::CanvasAlpha, "canvasAlpha"},
      {TweenProperty::TextAlpha, "textAlpha"},
      {TweenProperty::Color, "color"},
  };
};

template <>
struct EnumNames<Ease> {
  static constexpr std::pair<Ease, const char*> values[] = {
      {Ease::Linear, "linear"},
      {Ease::InQuad, "inQuad"},
      {Ease::OutQuad, "outQuad"},
      {Ease::InOutQuad, "inOutQuad"},
      {Ease::InCubic, "inCubic"},
      {Ease::OutCubic, "outCubic"},
      {Ease::InOutCubic, "inOutCubic"},
      {Ease::InBack, "inBack"},
      {Ease::OutBack, "outBack"},
      {Ease::InOutBack, "inOutBack"},
      {Ease::InElastic, "inElastic"},
      {Ease::OutElastic, "outElastic"},
      {Ease::InOutElastic, "inOutElastic"},
      {Ease::InBounce, "inBounce"},
      {Ease::OutBounce, "outBounce"},
      {Ease::InOutBounce, "inOutBounce"},
  };
};

template <>
struct EnumNames<LoopType> {
  static constexpr std::pair<LoopType, const char*> values[] = {
      {LoopType::Restart, "restart"},
      {LoopType::Yoyo, "yoyo"},
  };
};

// A tween animation authored on a scene object. Several may sit on one object;
// each animates one property of that object. Tweens with an id can be driven
// by id through any tween component (see the two scopes below).
class Tween : public Component {
 public:
  // The fields a step reads come first, next to each other and to the
  // component's own.

  // ---- runtime (visible in the state dump) ----
  bool playing = false;
  bool completed = false;
  float elapsed = 0.0f;  // seconds into the current play, delay included
  int loopsDone = 0;

  // ---- authored ----
  TweenProperty property = TweenProperty::LocalPosition;
  glm::vec4 from{0.0f};
  glm::vec4 to{0.0f};
  // Take `from` from the property's value when the tween first plays.
  bool fromCurrent = false;
  // from/to are offsets from the property's value when the tween first plays.
  bool relative = false;
  float duration = 1.0f;
  float delay = 0.0f;  // before the first cycle, on every restart
  Ease easing = Ease::OutQuad;
  int loops = 1;  // cycles to play; -1 plays forever
  LoopType loopType = LoopType::Restart;
  bool autoPlay = true;          // restart whenever the component is enabled
  bool ignoreTimeScale = false;  // count real time instead of game time
  std::string id;
  SceneEvent onPlay;      // a (re)start or play from idle
  SceneEvent onComplete;  // the last cycle ended

  // ---- this tween ----
  // From the beginning, including the start delay.
  void restart();
  // Resumes where it is; starts from the beginning when idle or completed.
  void play();
  void pause();
  // Back to the start values, not playing.
  void rewind();
  // Jumps to the end values and completes.
  void complete();
  bool isPlaying() const { return playing; }
  // Keeps the id index in step; prefer it to writing `id` after awake.
  void setId(std::string value);

  // ---- tweens with `tweenId` on this component's scene object ----
  void restartById(const std::string& tweenId);
  void playById(const std::string& tweenId);
  void pauseById(const std::string& tweenId);

  // ---- every tween with `tweenId` in the game ----
  void restartAllById(const std::string& tweenId);
  void pauseAllById(const std::string& tweenId);
  void playAllById(const std::string& tweenId);

  // Advances by `dt` seconds (game or real, as authored). Called by TweenSystem.
  void advance(float dt);

  void awake() override;
  void onEnable() override;
  void onDestroy() override;

 private:
  friend class TweenSystem;
  void captureBase();
  void apply(float progress);
  glm::vec4 currentValue() const;
  void write(glm::vec4 v);

  glm::vec4 base_{0.0f};  // the property's value when first played
  bool haveBase_ = false;
  bool registered_ = false;
  size_t slot_ = 0;  // in TweenSystem's list
  std::string indexedId_;
};

// Steps playing tweens after component updates, keeps the id index, and runs
// delayed calls in real time.
class TweenSystem final : public EngineSystem {
 public:
  explicit TweenSystem(Engine& engine);
  ~TweenSystem() override;

  int order() const override { return 100; }
  void afterUpdate() override;
  nlohmann::json state() const override;
  const char* name() const override { return "tweens"; }

  // Every tween with `id`, anywhere in the loaded scenes. Return the count.
  int restartAll(const std::string& id);
  int pauseAll(const std::string& id);
  int playAll(const std::string& id);
  // The tweens with `id` on `object` only (not its children).
  int restart(const SceneObject& object, const std::string& id);
  int play(const SceneObject& object, const std::string& id);
  int pause(const SceneObject& object, const std::string& id);
  // Live tweens with this id, in registration order.
  std::vector<Tween*> withId(const std::string& id) const;
  size_t tweenCount() const { return all_.size() - holes_; }

  // Calls `fn` once `seconds` of real time have passed (the time scale neither
  // stretches nor stops it), during this system's step on the main thread. A
  // call whose `owner` is gone by then is dropped. Returns a handle for cancel.
  int delayedCall(double seconds, std::function<void()> fn, const Component* owner = nullptr);
  bool cancel(int handle);
  size_t pendingCalls() const { return calls_.size(); }

  // Registration, by Tween itself.
  void add(Tween& tween);
  void remove(Tween& tween);
  void reindex(Tween& tween, const std::string& oldId);

 private:
  struct Call {
    int handle;
    double due;  // realtime
    std::function<void()> fn;
    bool hasOwner;
    Ref<Component> owner;
  };
  template <class F>
  int forId(const std::string& id, const SceneObject* object, F&& f);
  void collectId(const std::string& id, std::vector<Tween*>& out) const;

  void compact();

  // Weak, so a tween freed without its onDestroy reads as gone. A removed
  // tween leaves a hole (its slot is known), filled in after the next step.
  std::vector<Ref<Tween>> all_;
  std::vector<Tween*> slots_;  // all_[i]'s tween, even once it is dead
  size_t holes_ = 0;
  uint64_t members_ = 0;  // bumped whenever all_ changes
  // Indices into all_ of the tweens that were active, enabled and not being
  // destroyed as of a structure version and of members_, for the step.
  std::vector<uint32_t> stepList_;
  uint64_t stepListVersion_ = 0;
  uint64_t stepListMembers_ = ~uint64_t{0};
  std::unordered_map<std::string, std::vector<Ref<Tween>>> byId_;
  std::vector<Call> calls_;
  std::deque<std::vector<Tween*>> snapshots_;  // one per depth of forId
  size_t snapshotDepth_ = 0;
  int nextHandle_ = 1;
};

// Free helpers over engine.system<TweenSystem>().
namespace Tweens {
int restartAll(Engine& engine, const std::string& id);
int pauseAll(Engine& engine, const std::string& id);
int restart(const SceneObject& object, const std::string& id);
int play(const SceneObject& object, const std::string& id);
int delayedCall(Engine& engine, double seconds, std::function<void()> fn,
                const Component* owner = nullptr);
}  // namespace Tweens

}  // namespace engine
