#include "flow/menus/MainMenuManager.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/services/BuildSettings.h"
#include "engine/services/UrlOpener.h"
#include "flow/UI_Manager.h"

namespace ORV {

void MainMenuManager::onEnable() {
  // Every tagged object: a menu opened again brings a copy of the music
  // object that removes itself when it starts, and the one kept across loads
  // is the one playing.
  for (engine::SceneObject* bgm : engine().findAllWithTag("BGM"))
    if (auto* source = bgm->getComponent<engine::AudioSource>()) source->setVolume(kMusicVolume);
  // The player's music and sound switches hold in the menus as well.
  ORV::UI_Manager::ApplySoundSettings(engine());
}

void MainMenuManager::LoadSelection() {
  engine().loadScene("LevelSelection", engine::LoadMode::Single);
}

void MainMenuManager::RateUs() {
  if (const auto* build = engine::BuildSettings::of(engine()))
    engine::openUrl(engine(), build->gameStoreUrl);
}

void MainMenuManager::MoreApps() {
  if (const auto* build = engine::BuildSettings::of(engine()))
    engine::openUrl(engine(), build->developerStoreUrl);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::MainMenuManager, "MainMenuManager") {
  using namespace ORV;
  t.op("LoadSelection", &MainMenuManager::LoadSelection)
      .op("RateUs", &MainMenuManager::RateUs)
      .op("MoreApps", &MainMenuManager::MoreApps);
}
