#include "flow/LoadOrvController.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/audio/AudioSource.h"
#include "flow/LevelManager.h"

namespace ORV {

void LoadOrvController::awake() {
  startSequence(LoadControllerAsync());
}

engine::Sequence LoadOrvController::LoadControllerAsync() {
  std::shared_ptr<engine::AsyncLoad> load =
      engine().loadSceneAsync("OrvController", engine::LoadMode::Additive);
  LoadingState(true);
  BGM();
  Enviornment->setActive(true);
  co_await engine::wait(1.0);
  // The level needs the player from that scene: a slow load holds the start
  // back until it has landed.
  if (!load->done) co_await engine::waitUntil([load] { return load->done; });
  // Without the player there is no level to start; the overlay still goes,
  // so that the HUD stays usable (home, restart).
  if (load->failed)
    engine().log().error("LoadOrvController: the player scene \"OrvController\" did not load (" +
                         load->error + "); no level starts");
  else
    engine().guard(this, "LevelManager.Init", [] { LevelManager::Instance()->Init(); });
  LoadingState(false);
}

void LoadOrvController::LoadingState(bool state) {
  loading->setActive(state);
}

void LoadOrvController::BGM() {
  if (Testing) return;
  engine::SceneObject* bgm = engine().findWithTag("BGM");
  if (!bgm) {
    // The gameplay scene started on its own (a development run): no menu
    // music to silence.
    engine().log().warning(
        "LoadOrvController: no menu music to silence (no active object tagged "
        "\"BGM\"; the gameplay scene started on its own)");
    return;
  }
  engine().guard(this, "BGM", [bgm] {
    auto* source = bgm->getComponent<engine::AudioSource>();
    if (!source)
      throw engine::MissingReference(bgm->path() + " is tagged \"BGM\" but has no AudioSource");
    source->setVolume(0.0f);
  });
}

void LoadOrvController::_LoadScene(std::string str) {
  loading->setActive(true);
  engine().loadScene(str, engine::LoadMode::Single);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::LoadOrvController, "LoadOrvController") {
  using namespace ORV;
  t.field("Enviornment", &LoadOrvController::Enviornment, engine::Need::Required)
      .field("loading", &LoadOrvController::loading, engine::Need::Required)
      .field("Testing", &LoadOrvController::Testing);
  t.op("LoadingState", &LoadOrvController::LoadingState)
      .op("BGM", &LoadOrvController::BGM)
      .op("_LoadScene", &LoadOrvController::_LoadScene);
}
