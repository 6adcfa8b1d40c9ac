#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

// The bones of a humanoid rig that game code can ask an animator for.
enum class HumanBone {
  Hips,
  Spine,
  Chest,
  UpperChest,
  Neck,
  Head,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
};

template <>
struct EnumNames<HumanBone> {
  static constexpr std::pair<HumanBone, const char*> values[] = {
      {HumanBone::Hips, "Hips"},
      {HumanBone::Spine, "Spine"},
      {HumanBone::Chest, "Chest"},
      {HumanBone::UpperChest, "UpperChest"},
      {HumanBone::Neck, "Neck"},
      {HumanBone::Head, "Head"},
      {HumanBone::LeftShoulder, "LeftShoulder"},
      {HumanBone::LeftUpperArm, "LeftUpperArm"},
      {HumanBone::LeftLowerArm, "LeftLowerArm"},
      {HumanBone::LeftHand, "LeftHand"},
      {HumanBone::RightShoulder, "RightShoulder"},
      {HumanBone::RightUpperArm, "RightUpperArm"},
      {HumanBone::RightLowerArm, "RightLowerArm"},
      {HumanBone::RightHand, "RightHand"},
      {HumanBone::LeftUpperLeg, "LeftUpperLeg"},
      {HumanBone::LeftLowerLeg, "LeftLowerLeg"},
      {HumanBone::LeftFoot, "LeftFoot"},
      {HumanBone::RightUpperLeg, "RightUpperLeg"},
      {HumanBone::RightLowerLeg, "RightLowerLeg"},
      {HumanBone::RightFoot, "RightFoot"},
  };
};

// One animation state of a layer. A state that does not loop and names a
// `next` state moves on to it when it has played once.
struct AnimatorState {
  std::string name;
  float length = 1.0f;  // seconds of one play-through
  bool loop = true;
  std::string next;
  float exitDuration = 0.25f;  // normalized fade into `next`

  static void fields(RecordFields<AnimatorState>& f);
};

// A layer: its states and, at run time, what it plays. `state` authors the
// state the layer starts in (the first state when empty); `next` and
// `transition` show a cross-fade in progress.
struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  float weight = 1.0f;
  // Run time; the dump shows `state`, `next` and `transition`.
  std::string state;
  std::string next;          // the state being faded into, empty when none
  float transition = 0.0f;   // progress of the fade into `next`, 0..1
  float time = 0.0f;         // seconds into `state`
  float nextTime = 0.0f;     // seconds into `next`
  float fadeSeconds = 0.0f;  // length of the running fade
  bool held = false;         // a played-once state whose `next` is missing

  static void fields(RecordFields<AnimatorLayer>& f);
  const AnimatorState* findState(std::string_view stateName) const;
};

struct AnimatorIntParameter {
  std::string name;
  int value = 0;
  static void fields(RecordFields<AnimatorIntParameter>& f);
};

struct AnimatorBoolParameter {
  std::string name;
  bool value = false;
  static void fields(RecordFields<AnimatorBoolParameter>& f);
};

// A humanoid bone and the transform that stands for it in the rig.
struct AnimatorBone {
  HumanBone bone = HumanBone::Hips;
  Ref<SceneObject> transform;
  static void fields(RecordFields<AnimatorBone>& f);
};

// Plays named states on layers, with cross-fades, and holds the parameters
// and bone map of a character. Layers, states, parameters and bones are
// scene data; a disabled animator holds its pose.
class Animator : public Component {
 public:
  std::vector<AnimatorLayer> layers;
  std::vector<AnimatorIntParameter> integers;
  std::vector<AnimatorBoolParameter> bools;
  std::vector<AnimatorBone> bones;
  bool applyRootMotion = false;

  // Index of the layer called `name`, -1 when there is none.
  int getLayerIndex(std::string_view name) const;
  int layerCount() const { return static_cast<int>(layers.size()); }
  const AnimatorLayer* layer(int index) const;

  // Fades layer `layerIndex` into `state` over `normalizedTransitionDuration`
  // times the length of the state being left. Layer -1 picks the first layer
  // that has the state. A state or layer the animator lacks plays nothing and
  // logs one line.
  void crossFade(const std::string& state, int layerIndex, float normalizedTransitionDuration);
  // Switches at once, no fade.
  void play(const std::string& state, int layerIndex = -1);
  bool hasState(std::string_view state, int layerIndex = -1) const;
  // For scene events: switches the first layer that has `state` into it.
  void Play(std::string state) { play(state, -1); }

  // What layer `layerIndex` plays (the state being left during a fade); empty
  // for an invalid layer.
  std::string currentState(int layerIndex) const;
  // The state being faded into, empty when no fade runs.
  std::string nextState(int layerIndex) const;
  bool isInTransition(int layerIndex) const { return !nextState(layerIndex).empty(); }
  // 0..1 through the running fade; 0 when none.
  float transitionProgress(int layerIndex) const;
  // Play-throughs of the current state (1.0 = once).
  float normalizedTime(int layerIndex) const;

  // Parameters are declared in scene data; setting or reading one that is not
  // declared logs a line and changes nothing.
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  bool isHuman() const { return !bones.empty(); }
  // The transform of `bone`, nullptr when the rig does not map it (or its
  // object is gone).
  SceneObject* getBoneTransform(HumanBone bone) const;

  void awake() override;
  void update() override;

 private:
  void enterState(AnimatorLayer& layer, const std::string& state);
  void advance(AnimatorLayer& layer, float dt);
  void missing(const std::string& what) const;
};

}  // namespace engine
