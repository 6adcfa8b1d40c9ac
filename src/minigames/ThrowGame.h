#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/parabola/ParabolaFollower.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ORV {

// How the aim-and-throw games differ. The hit text is `hitLabel` + count +
// "/" + `winAt`, the miss text `missLabel` + count + "/" + `loseAt`. The
// shot's length and the limits are the defaults of the game's fields.
struct ThrowGameRules {
  const char* aimTweenId;
  float shotLength;  // seconds of scaled game time: button locked, projectile alive
  int32_t winAt;
  int32_t loseAt;
  const char* hitLabel;
  const char* missLabel;
  // The thrower's animation action at the shot and when it is over (archery),
  // or the animator bool set during the shot (basketball).
  const char* shotAction;
  const char* aimAction;
  const char* throwParameter;
  // The latest projectile is kept and handed to physics by a hit or a miss.
  bool keepsProjectile;
};

inline constexpr ThrowGameRules kArcheryRules{
    "arrowtween", 3.5f, 3, 3, "Hit: ", "Miss: ", "Idle", "ArcheryAim", "", false};
inline constexpr ThrowGameRules kBasketBallRules{
    "basketballtween", 4.5f, 5, 5, "Basket: ", "Miss: ", "", "", "BasketThrow", true};

// What archery and basketball share: a shot freezes the aim, clones the
// projectile template (whose parabola follower flies it along the arc through
// the root's points), locks the shoot button for the shot's length and then
// puts everything back. Scene data decides hits and misses; the game counts
// them, shows the counts and fires its win and lose events at the limits.
class ThrowGame : public engine::Component {
 public:
  engine::Ref<engine::Button> shootBtn;
  engine::Ref<engine::SceneObject> root;
  engine::Ref<engine::Tween> pointerTween;
  engine::Ref<engine::Text> hitText;
  engine::Ref<engine::Text> missText;
  engine::SceneEvent OnWin;
  engine::SceneEvent OnLose;
  // The game's tuning, from the game kind's defaults.
  float shotLength;
  int32_t winAt;
  int32_t loseAt;

  void Hit();
  void Miss();

  int32_t hits() const { return hitcounter; }
  int32_t misses() const { return misscounter; }
  const ThrowGameRules& rules() const { return rules_; }

 protected:
  explicit ThrowGame(const ThrowGameRules& rules)
      : shotLength(rules.shotLength), winAt(rules.winAt), loseAt(rules.loseAt), rules_(rules) {}

  // Starts one shot.
  void shoot() { startSequence(ArrowRelease()); }
  engine::Sequence ArrowRelease();

  // The projectile template and where a new projectile is placed.
  virtual engine::ParabolaFollower& projectileTemplate() const = 0;
  virtual engine::SceneObject& placement() const = 0;
  // The thrower's animation at the shot (true) and when it is over (false).
  virtual void thrower(bool shooting) = 0;
  virtual void launched(engine::SceneObject& /*projectile*/) {}
  // The step a hit or a miss takes on the projectile before counting.
  virtual void settleProjectile() {}

  int32_t hitcounter = 0;
  int32_t misscounter = 0;

 private:
  const ThrowGameRules& rules_;
};

// A shared field seen as a field of the game type T.
template <class T, class F>
F T::*throwMember(F ThrowGame::*member) {
  return member;
}

// Declares the tuning fields for a game type's reflection, after its own.
template <class T>
void describeThrowTuning(engine::TypeBuilder<T>& t) {
  t.field("shotLength", throwMember<T>(&ThrowGame::shotLength))
      .range(0, 3600)
      .field("winAt", throwMember<T>(&ThrowGame::winAt))
      .range(1, 1000)
      .field("loseAt", throwMember<T>(&ThrowGame::loseAt))
      .range(1, 1000);
}

}  // namespace ORV
