#include "flow/LoadOrvController.h"

#include <memory>

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Reflection.h"
#include "platform/audio/AudioSource.h"

ENGINE_COMPONENT(LoadOrvController, "LoadOrvController") {
  t.field("Enviornment", &LoadOrvController::Enviornment, engine::Need::Required)
      .field("loading", &LoadOrvController::loading, engine::Need::Required)
      .field("Testing", &LoadOrvController::Testing);
  t.op("LoadingState", &LoadOrvController::LoadingState)
      .op("BGM", &LoadOrvController::BGM)
      .op("_LoadScene", &LoadOrvController::_LoadScene);
}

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
  LevelManager::Instance()->Init();
  LoadingState(false);
}

void LoadOrvController::LoadingState(bool state) {
  loading->setActive(state);
}

void LoadOrvController::BGM() {
  if (Testing) return;
  // The menu music may be absent (the gameplay scene started on its own):
  // that is reported once and the bootstrap goes on.
  engine().guard(this, "BGM", [this] {
    engine::SceneObject* bgm = engine().findWithTag("BGM");
    if (!bgm) throw engine::MissingReference("no active object tagged \"BGM\" to silence");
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
