/*
 * Puts the archery characters into their aiming or shooting action and registers the component's
 * fields and operations. ShootArrow hands over to the shared throw game's shoot(), and thrower()
 * supplies the part that differs here: which characters act.
 */
#include "minigames/Archery.h"

#include "player/GameManager.h"

namespace ORV {

void Archery::thrower(bool shooting) {
  const char* action = shooting ? rules().shotAction : rules().aimAction;
  // The two branches are independent: with `player` set and playerArcher on, both characters take
  // the same action.
  if (player) player->SetAction(action);
  if (playerArcher) {
    engine::SceneObject& sam = ORV::GameManager::Instance()->player->object();
    // A player character without an ActionTrigger is passed over silently, and the game goes on
    // without its animation.
    if (auto* trigger = sam.getComponent<ActionTrigger>()) trigger->SetAction(action);
  }
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::Archery, "Archery") {
  using namespace ORV;
  using engine::Need;
  t.field("player", &Archery::player)
      .field("playerArcher", &Archery::playerArcher)
      .field("shootBtn", throwMember<Archery>(&ThrowGame::shootBtn), Need::Required)
      .field("arrowAsset", &Archery::arrowAsset, Need::Required)
      .field("root", throwMember<Archery>(&ThrowGame::root), Need::Required)
      .field("initArrowTransform", &Archery::initArrowTransform, Need::Required)
      .field("pointerTween", throwMember<Archery>(&ThrowGame::pointerTween), Need::Required)
      .field("arrowTween", &Archery::arrowTween)
      .field("hitText", throwMember<Archery>(&ThrowGame::hitText), Need::Required)
      .field("missText", throwMember<Archery>(&ThrowGame::missText), Need::Required)
      .state("hitcounter", throwMember<Archery>(&Archery::hitcounter))
      .state("misscounter", throwMember<Archery>(&Archery::misscounter))
      .field("OnWin", throwMember<Archery>(&ThrowGame::OnWin))
      .field("OnLose", throwMember<Archery>(&ThrowGame::OnLose));
  describeThrowTuning(t);
  // Hit and Miss are inherited, so their pointers have ThrowGame's type; the casts turn them into
  // members of Archery.
  t.op("ShootArrow", &Archery::ShootArrow)
      .op("Hit", static_cast<void (Archery::*)()>(&ThrowGame::Hit))
      .op("Miss", static_cast<void (Archery::*)()>(&ThrowGame::Miss));
}
