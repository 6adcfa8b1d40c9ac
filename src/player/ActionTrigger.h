#pragma once

#include <cstdint>
#include <string>

#include "engine/Reflection.h"
#include "engine/animation/Animator.h"

namespace ORV {

// Cross-fades a character's animator into a named state on its "Action" layer.
void PlayAnimationAction(engine::Animator& animator, int32_t layer, const std::string& state);

// The player's animation action: drives the game manager's player animator,
// wherever this component sits.
class ActionTrigger : public engine::Component {
 public:
  std::string animState;

  void SetAction();
  void SetAction(std::string action);

  void start() override;

  // What start() looked up, for tests and tools.
  engine::Animator* animator() const { return playerAnim.get(); }
  int32_t layer() const { return actionLayer; }

 private:
  friend struct engine::Reflection<ActionTrigger>;
  engine::Ref<engine::Animator> playerAnim;
  int32_t actionLayer = -1;
};

// The animation action of any other character, on the character's own object;
// it starts the character in its `action` state.
class ActionTriggerAI : public engine::Component {
 public:
  std::string action;

  void SetAction();
  void SetAction(std::string action);

  void start() override;

  engine::Animator* animator() const { return animatorAI.get(); }
  int32_t layer() const { return actionLayer; }

 private:
  friend struct engine::Reflection<ActionTriggerAI>;
  engine::Ref<engine::Animator> animatorAI;
  int32_t actionLayer = -1;
};

}  // namespace ORV
