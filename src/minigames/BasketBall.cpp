#include "minigames/BasketBall.h"

#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace ORV {

void BasketBall::thrower(bool shooting) {
  dorian->setBool(rules().throwParameter, shooting);
}

void BasketBall::settleProjectile() {
  // Before the first throw, or once the latest ball was removed at the end of
  // its shot, there is no ball to settle; the hit or miss still counts.
  engine::SceneObject* ball = basketBallRef.get();
  if (!ball || ball->destroying()) return;
  // Falling freely and touching no more triggers, it cannot score twice.
  if (auto* body = ball->getComponent<engine::Rigidbody>())
    body->isKinematic = false;
  else
    engine().reportError(this, "settle the ball", ball->path() + " has no Rigidbody");
  if (auto* box = ball->getComponent<engine::BoxCollider>())
    box->setEnabled(false);
  else
    engine().reportError(this, "settle the ball", ball->path() + " has no BoxCollider");
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::BasketBall, "BasketBall") {
  using namespace ORV;
  using engine::Need;
  t.field("dorian", &BasketBall::dorian, Need::Required)
      .field("shootBtn", throwMember<BasketBall>(&ThrowGame::shootBtn), Need::Required)
      .field("basketballAsset", &BasketBall::basketballAsset, Need::Required)
      .field("root", throwMember<BasketBall>(&ThrowGame::root), Need::Required)
      .field("initBasketBallTransform", &BasketBall::initBasketBallTransform, Need::Required)
      .field("pointerTween", throwMember<BasketBall>(&ThrowGame::pointerTween), Need::Required)
      .field("hitText", throwMember<BasketBall>(&ThrowGame::hitText), Need::Required)
      .field("missText", throwMember<BasketBall>(&ThrowGame::missText), Need::Required)
      .state("hitcounter", throwMember<BasketBall>(&BasketBall::hitcounter))
      .state("misscounter", throwMember<BasketBall>(&BasketBall::misscounter))
      .state("basketBallRef", &BasketBall::basketBallRef)
      .field("OnWin", throwMember<BasketBall>(&ThrowGame::OnWin))
      .field("OnLose", throwMember<BasketBall>(&ThrowGame::OnLose));
  describeThrowTuning(t);
  t.op("ThrowBasketBall", &BasketBall::ThrowBasketBall)
      .op("Hit", static_cast<void (BasketBall::*)()>(&ThrowGame::Hit))
      .op("Miss", static_cast<void (BasketBall::*)()>(&ThrowGame::Miss));
}
