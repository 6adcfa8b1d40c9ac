/*
 * Starts the ads and, independently of their callback, schedules the switch to the main menu.
 */
#include "flow/menus/Splash.h"

#include "ads/QRXAdsManager.h"
#include "engine/Engine.h"
#include "engine/tween/Tween.h"

namespace ORV {

void Splash::start() {
  AdsInit();
  engine::Tweens::delayedCall(
      engine(), kMenuDelay, [this] { LoadGame(); }, this);
}

void Splash::AdsInit() {
  // The callback captures nothing, so it does not need this component to be alive.
  QRXAdsManager::InitializeAds(true, [] {
    if (engine::Engine* e = engine::Engine::current()) e->log().info("Splash + Ads initialized");
  });
}

void Splash::LoadGame() {
  engine().loadScene("MainMenu", engine::LoadMode::Single);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::Splash, "Splash") {}
