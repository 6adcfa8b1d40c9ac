/*
 * Helpers that let a test run an engine on its own directories and look at the result. TestEngine
 * owns the engine, loads scenes from text and steps it by hand; the free functions build scene
 * text, read files and count draw items.
 */
#include "support/TestEngine.h"

#include <algorithm>
#include <random>

#include "engine/AtomicFile.h"
#include "engine/render/SceneDraw.h"

namespace testing_support {

TestEngine::TestEngine(std::filesystem::path sceneDir, std::filesystem::path dataDir,
                       uint64_t seed) {
  engine::EngineConfig cfg;
  cfg.sceneDir = std::move(sceneDir);
  cfg.dataDir = std::move(dataDir);
  cfg.seed = seed;
  cfg.console = false;
  engine_ = std::make_unique<engine::Engine>(cfg);
  engine_->log().startCapture();
}

engine::Scene& TestEngine::load(const std::string& json, const std::string& name) {
  // Additive mode keeps scenes loaded earlier, so a test can call this several times with
  // different names.
  return engine_->loadSceneFromText(name, json, engine::LoadMode::Additive);
}

engine::SceneObject& TestEngine::find(const std::string& path) {
  engine::SceneObject* o = engine_->findObject(path);
  // Throwing turns a mistyped path into a clear test error instead of a null dereference.
  if (!o) throw std::runtime_error("no object " + path);
  return *o;
}

void TestEngine::run(double seconds, double dt) {
  // Rounds to the nearest whole frame: 1 second at 0.3 gives 3.33 + 0.5, cut to 3 frames. Without
  // the 0.5, a quotient just under a whole number would lose a frame.
  const int n = static_cast<int>(seconds / dt + 0.5);
  frames(n, dt);
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("orv-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& file) {
  std::string text, error;
  if (!engine::readWholeFile(file, text, error)) return {};
  return text;
}

std::string rowOfShapes(int n, bool alternate) {
  std::string objects =
      R"({"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
  for (int i = 0; i < n; ++i) {
    const bool odd = alternate && i % 2;
    // The camera comes first, so each shape can start with a comma. Shape i sits at z = 4 + 0.05
    // i: S0 at 4, S2 at 4.1.
    objects += R"(, {"name": "S)" + std::to_string(i) + R"(", "position": [0, 0, )" +
               std::to_string(4 + i * 0.05) + R"(], "components": [{"type": "Shape", "shape": ")" +
               (odd ? "box" : "sphere") + R"(", "color": [1, 1, 1, )" + (alternate ? "0.5" : "1") +
               "]}]}";
  }
  return objects;
}

size_t itemsOf(const engine::SceneFrame& f, const engine::SceneObject& o) {
  return static_cast<size_t>(
      std::count_if(f.items.items().begin(), f.items.items().end(),
                    [&](const engine::DrawItem& i) { return i.source == &o; }));
}

}  // namespace testing_support
