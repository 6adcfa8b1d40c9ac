/*
 * Gives the shared throw game its archery side: the actions the character plays, and the names
 * that tie scene data to fields and operations.
 */
#include "minigames/Archery.h"

void Archery::thrower(bool shooting) {
  // Both action names come from the rules handed to the ThrowGame constructor.
  player->SetAction(shooting ? rules().shotAction : rules().aimAction);
}

ENGINE_COMPONENT(Archery, "Archery") {
  using engine::Need;
  // Members inherited from ThrowGame pass through throwMember so that they register as members of
  // Archery. arrowTween is the one object reference here not marked required.
  t.field("player", &Archery::player, Need::Required)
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
  // The casts turn pointers to ThrowGame methods into pointers to Archery methods.
  t.op("ShootArrow", &Archery::ShootArrow)
      .op("Hit", static_cast<void (Archery::*)()>(&ThrowGame::Hit))
      .op("Miss", static_cast<void (Archery::*)()>(&ThrowGame::Miss));
}
