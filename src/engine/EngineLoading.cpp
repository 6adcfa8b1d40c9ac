// Loading scenes from their files or text, at once or at the end of a frame,
// and unloading them.

#include "engine/Engine.h"

#include <algorithm>

#include "engine/AtomicFile.h"
#include "engine/SceneLoader.h"

namespace engine {

bool Engine::isPlainSceneName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  for (char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == ' ';
    if (!ok) return false;
  }
  return true;
}

bool Engine::loadScene(const std::string& name, LoadMode mode) {
  if (!isPlainSceneName(name)) {
    log_.error("scene load refused: \"" + name + "\" is not a plain scene name");
    return false;
  }
  if (inFrame_) {
    pendingLoads_.push_back({name, mode, time_.frame, nullptr});
    return true;
  }
  return performLoad(name, mode, nullptr);
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name, LoadMode mode) {
  auto op = std::make_shared<AsyncLoad>();
  if (!isPlainSceneName(name)) {
    op->done = op->failed = true;
    op->error = "\"" + name + "\" is not a plain scene name";
    log_.error("scene load refused: " + op->error);
    return op;
  }
  pendingLoads_.push_back({name, mode, time_.frame + 1, op});
  return op;
}

void Engine::applyPendingLoads(bool /*fromFrameEnd*/) {
  // Loads may queue further loads; those wait for their own frame.
  std::vector<PendingLoad> due, later;
  for (auto& p : pendingLoads_) (p.notBeforeFrame <= time_.frame ? due : later).push_back(p);
  pendingLoads_ = std::move(later);
  for (auto& p : due) {
    std::string error;
    bool ok = performLoad(p.name, p.mode, &error);
    if (p.async) {
      p.async->done = true;
      p.async->failed = !ok;
      p.async->error = error;
    }
  }
}

bool Engine::performLoad(const std::string& name, LoadMode mode, std::string* error) {
  const auto file = config_.sceneDir / (name + ".json");
  auto fail = [&](const std::string& msg) {
    log_.error("scene load failed: " + msg);
    if (error) *error = msg;
    return false;
  };
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return fail("scene \"" + name + "\" not found (" + file.string() + ")");
  std::string text, why;
  if (!readWholeFile(file, text, why, SceneLoader::kMaxSceneBytes))
    return fail("scene \"" + name + "\": " + file.string() + " " + why);
  std::unique_ptr<Scene> scene;
  try {
    scene = SceneLoader::build(*this, name, text, file.string());
  } catch (const std::exception& e) {
    // A bad file fails this load only; the run goes on.
    return fail(e.what());
  }
  insertScene(std::move(scene), mode);
  return true;
}

Scene& Engine::loadSceneFromText(const std::string& name, const std::string& text, LoadMode mode) {
  auto scene = SceneLoader::build(*this, name, text, name + ".json");
  Scene& ref = *scene;
  insertScene(std::move(scene), mode);
  return ref;
}

void Engine::insertScene(std::unique_ptr<Scene> scene, LoadMode mode) {
  // In load order: a scene's teardown may still call into the managers of the
  // scenes it loaded on top of itself.
  if (mode == LoadMode::Single) {
    while (!scenes_.empty()) unloadScene(*scenes_.front());
    // A replayed level reports its data errors again; the set stays small.
    reported_.clear();
  }
  settings_->save();
  scene->handle_ = nextSceneHandle_++;
  Scene& ref = *scene;
  scenes_.push_back(std::move(scene));
  structureChanged();
  // A snapshot: a root may move itself to the kept-across-loads scene as it wakes.
  std::vector<Ref<SceneObject>> roots;
  for (auto& r : ref.roots()) roots.emplace_back(r.get());
  for (auto& r : roots) {
    SceneObject* root = r.get();
    if (root && root->activeSelf() && !root->destroying()) activateSubtree(*root);
  }
}

void Engine::unloadScene(Scene& scene) {
  auto it =
      std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  const bool wasInFrame = inFrame_;
  inFrame_ = true;  // batch the destruction below
  for (size_t i = 0; i < scene.roots().size(); ++i) destroy(*scene.roots()[i]);
  inFrame_ = wasInFrame;
  flushDestroyed();
  it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it != scenes_.end()) scenes_.erase(it);
  structureChanged();
}

}  // namespace engine
