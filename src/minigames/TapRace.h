#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/paths/Path.h"
#include "engine/tween/Tween.h"
#include "player/ActionTrigger.h"

namespace ORV {

// The tuning of one kind of race. Speeds are path-cart speeds, times seconds
// of scaled game time. The numbers are the defaults of the race's fields; the
// animation states are the characters' own. An empty finish state leaves the
// player's animation as it is.
struct RaceConstants {
  float playerBaseSpeed;
  float playerBurstSpeed;
  float burstLength;
  float ai1Speed;
  float ai2Speed;
  const char* playerStartState;
  const char* opponentsStartState;
  const char* burstBeginState;
  const char* burstEndState;
  const char* finishState;
};

// The opponents sit between the player's base and burst speeds: only steady
// tapping wins.
inline constexpr RaceConstants kRunningRace{
    1.4f, 2.0f, 3.0f, 1.55f, 1.7f, "JoggingLoop", "SprintLoop", "SprintLoop", "RunLoop", ""};
inline constexpr RaceConstants kSwimmingRace{
    0.7f, 1.5f, 3.0f, 0.85f, 0.9f, "SwimFast", "SwimFast", "SwimFast", "SwimFast", "SwimEnd"};

// A race won by tapping, as the running and swimming races are: the
// countdown, the alternating tap buttons and the burst of speed they give the
// player. The racers ride path carts; the race only sets their speeds and
// animation actions.
class TapRace : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> manualActivation;
  engine::Ref<engine::Tween> raceCamTween;
  engine::Ref<engine::SceneObject> taptapBtns;
  engine::Ref<engine::SceneObject> tap1;
  engine::Ref<engine::SceneObject> tap2;
  engine::Ref<engine::SceneObject> PFX;
  engine::Ref<engine::PathCart> player;
  engine::Ref<engine::PathCart> ai1;
  engine::Ref<engine::PathCart> ai2;
  engine::Ref<ActionTriggerAI> playerAnim;
  engine::Ref<ActionTriggerAI> ai1Anim;
  engine::Ref<ActionTriggerAI> ai2Anim;
  // The race's tuning, from the race kind's defaults.
  float playerBaseSpeed;
  float playerBurstSpeed;
  float burstLength;
  float ai1Speed;
  float ai2Speed;

  void Tap1();
  void Tap2();

  const RaceConstants& constants() const { return constants_; }

  // Declares the shared fields for a race type's reflection, with `between`
  // for fields that sit between PFX and the carts.
  template <class T, class Between>
  static void describeFields(engine::TypeBuilder<T>& t, Between&& between);

 protected:
  explicit TapRace(const RaceConstants& constants)
      : playerBaseSpeed(constants.playerBaseSpeed),
        playerBurstSpeed(constants.playerBurstSpeed),
        burstLength(constants.burstLength),
        ai1Speed(constants.ai1Speed),
        ai2Speed(constants.ai2Speed),
        constants_(constants) {}

  // The countdown; its last step starts the race.
  engine::Sequence Sequence321();
  // One burst of speed, from a tap to its end.
  engine::Sequence AnimationSequence();
  // The start steps of both races (speeds, race camera, animations).
  void setRaceSpeeds();
  void restartRaceCamera();
  void stopRacers();
  virtual void StartRace() = 0;

 private:
  void tap(engine::SceneObject& hide, engine::SceneObject& show);

  const RaceConstants& constants_;
};

// A shared field seen as a field of the race type T.
template <class T, class F>
F T::*raceMember(F TapRace::*member) {
  return member;
}

template <class T, class Between>
void TapRace::describeFields(engine::TypeBuilder<T>& t, Between&& between) {
  using R = TapRace;
  using engine::Need;
  t.field("manualActivation", raceMember<T>(&R::manualActivation))
      .field("raceCamTween", raceMember<T>(&R::raceCamTween), Need::Required)
      .field("taptapBtns", raceMember<T>(&R::taptapBtns), Need::Required)
      .field("tap1", raceMember<T>(&R::tap1), Need::Required)
      .field("tap2", raceMember<T>(&R::tap2), Need::Required)
      .field("PFX", raceMember<T>(&R::PFX), Need::Required);
  between(t);
  t.field("player", raceMember<T>(&R::player), Need::Required)
      .field("ai1", raceMember<T>(&R::ai1), Need::Required)
      .field("ai2", raceMember<T>(&R::ai2), Need::Required)
      .field("playerAnim", raceMember<T>(&R::playerAnim), Need::Required)
      .field("ai1Anim", raceMember<T>(&R::ai1Anim), Need::Required)
      .field("ai2Anim", raceMember<T>(&R::ai2Anim), Need::Required)
      .field("playerBaseSpeed", raceMember<T>(&R::playerBaseSpeed))
      .range(0, 100)
      .field("playerBurstSpeed", raceMember<T>(&R::playerBurstSpeed))
      .range(0, 100)
      .field("burstLength", raceMember<T>(&R::burstLength))
      .range(0, 3600)
      .field("ai1Speed", raceMember<T>(&R::ai1Speed))
      .range(0, 100)
      .field("ai2Speed", raceMember<T>(&R::ai2Speed))
      .range(0, 100);
  t.op("Tap1", static_cast<void (T::*)()>(&R::Tap1))
      .op("Tap2", static_cast<void (T::*)()>(&R::Tap2));
}

}  // namespace ORV
