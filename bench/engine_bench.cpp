// Frame and scene-load costs of the engine on scenes of a few thousand
// objects.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <string>

#include "platform/Engine.h"
#include "platform/Reflection.h"

namespace {

// A typical small behaviour: turns its object each frame and reads a
// reference.
class Spinner : public engine::Component {
 public:
  float speed = 90.0f;
  engine::Ref<engine::SceneObject> pivot;
  int ticks = 0;

  void update() override {
    auto& o = object();
    const float dt = static_cast<float>(engine().time().deltaTime);
    o.setLocalRotation(o.localRotation() *
                       glm::angleAxis(glm::radians(speed * dt), glm::vec3(0, 1, 0)));
    if (pivot) ticks += pivot->activeSelf() ? 1 : 0;
  }
  void Reverse() { speed = -speed; }
};

}  // namespace

ENGINE_COMPONENT(Spinner, "BenchSpinner") {
  t.field("speed", &Spinner::speed).field("pivot", &Spinner::pivot);
  t.op("Reverse", &Spinner::Reverse);
}

namespace {

// Groups of ten: a root with nine children, every object with a spinner whose
// pivot is its group's root.
std::string sceneText(int objects) {
  std::string s = "{\"objects\": [\n";
  const int groups = (objects + 9) / 10;
  for (int g = 0; g < groups; ++g) {
    const std::string root = "Group" + std::to_string(g);
    s += g ? ",\n" : "";
    s += "{\"name\": \"" + root + "\", \"position\": [" + std::to_string(g) +
         ", 0, 0], \"components\": [{\"type\": \"BenchSpinner\", \"pivot\": \"" + root +
         "\"}], \"children\": [";
    for (int c = 0; c < 9; ++c) {
      s += c ? "," : "";
      s += "{\"name\": \"Item" + std::to_string(c) + "\", \"position\": [0, " + std::to_string(c) +
           ", 0], \"rotation\": [0, 45, 0], \"components\": [{\"type\": \"BenchSpinner\", "
           "\"speed\": " +
           std::to_string(10 * c) + ", \"pivot\": \"" + root + "\"}]}";
    }
    s += "]}";
  }
  return s + "\n]}\n";
}

engine::EngineConfig quietConfig(std::filesystem::path sceneDir = {}) {
  engine::EngineConfig c;
  c.sceneDir = std::move(sceneDir);
  c.console = false;
  return c;
}

void BM_Frame(benchmark::State& state) {
  engine::Engine e(quietConfig());
  e.loadSceneFromText("Bench", sceneText(static_cast<int>(state.range(0))),
                      engine::LoadMode::Single);
  e.step(1.0 / 60.0);  // starts every component
  for (auto _ : state) e.step(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneFile(benchmark::State& state) {
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() / ("orv-bench-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Bench.json") << sceneText(static_cast<int>(state.range(0)));
  {
    engine::Engine e(quietConfig(dir));
    // Each single-mode load also unloads the previous copy, as a level change does.
    for (auto _ : state)
      if (!e.loadScene("Bench", engine::LoadMode::Single)) state.SkipWithError("load failed");
    state.SetItemsProcessed(state.iterations() * state.range(0));
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_LoadSceneFile)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
