/*
 * Cross-fades animators into named states on their "Action" layer, for the player and for other
 * characters. Both components look up their animator and layer index in start() and reuse them in
 * SetAction(), so start() has to come first. Without an argument, SetAction() plays the state held
 * in the component's field.
 */
#include "player/ActionTrigger.h"

#include "player/GameManager.h"

namespace ORV {

void PlayAnimationAction(engine::Animator& animator, int32_t layer, const std::string& state) {
  animator.crossFade(state, layer, 0.2f);
}

void ActionTrigger::start() {
  // Looked up once: if the manager's player is replaced later, this component keeps the earlier
  // animator.
  playerAnim = ORV::GameManager::Instance()->player;
  actionLayer = playerAnim->getLayerIndex("Action");
}

void ActionTrigger::SetAction() {
  SetAction(animState);
}

void ActionTrigger::SetAction(std::string action) {
  PlayAnimationAction(*playerAnim, actionLayer, action);
}

void ActionTriggerAI::start() {
  animatorAI.reset(object().getComponent<engine::Animator>());
  if (!animatorAI) throw engine::MissingReference(object().path() + " has no Animator");
  actionLayer = animatorAI->getLayerIndex("Action");
  // Must come last, as it uses the animator and layer found above.
  SetAction();
}

void ActionTriggerAI::SetAction() {
  SetAction(action);
}

void ActionTriggerAI::SetAction(std::string state) {
  PlayAnimationAction(*animatorAI, actionLayer, state);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::ActionTrigger, "ActionTrigger") {
  using namespace ORV;
  t.field("animState", &ActionTrigger::animState);
  // The casts pick one overload each, as the bare member name would be ambiguous.
  t.op("SetAction", static_cast<void (ActionTrigger::*)()>(&ActionTrigger::SetAction))
      .op("SetAction",
          static_cast<void (ActionTrigger::*)(std::string)>(&ActionTrigger::SetAction));
}

ENGINE_COMPONENT(ORV::ActionTriggerAI, "ActionTriggerAI") {
  using namespace ORV;
  t.field("action", &ActionTriggerAI::action);
  t.op("SetAction", static_cast<void (ActionTriggerAI::*)()>(&ActionTriggerAI::SetAction))
      .op("SetAction",
          static_cast<void (ActionTriggerAI::*)(std::string)>(&ActionTriggerAI::SetAction));
}
