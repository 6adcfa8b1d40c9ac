// Frame and scene-load costs of the engine on scenes of a few thousand
// objects.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"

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

// A scene file "Bench.json" of `objects` objects in a folder of its own,
// removed with it.
struct BenchSceneFile {
  std::filesystem::path dir, file;
  explicit BenchSceneFile(int objects) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("orv-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    file = dir / "Bench.json";
    std::ofstream(file) << sceneText(objects);
  }
  ~BenchSceneFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_LoadSceneFile(benchmark::State& state) {
  const BenchSceneFile scene(static_cast<int>(state.range(0)));
  engine::Engine e(quietConfig(scene.dir));
  // Each single-mode load also unloads the previous copy, as a level change does.
  for (auto _ : state)
    if (!e.loadScene("Bench", engine::LoadMode::Single)) state.SkipWithError("load failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadSceneFile)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The floor of a load: the same file read the way the engine reads it and
// parsed into a JSON tree (comments allowed), nothing built and no checks.
void rawParse(const std::filesystem::path& file) {
  std::string text, why;
  if (!engine::readWholeFile(file, text, why, engine::SceneLoader::kMaxSceneBytes)) std::abort();
  auto json = nlohmann::json::parse(text, nullptr, true, true);
  benchmark::DoNotOptimize(json);
}

void BM_ParseSceneFile(benchmark::State& state) {
  const BenchSceneFile scene(static_cast<int>(state.range(0)));
  for (auto _ : state) rawParse(scene.file);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseSceneFile)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// This thread's CPU seconds: a busy machine delays a round without adding to it.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both in turn in one run, each round a load and a parse of the same file:
// the fastest round of each, in CPU time, is the figure, and their ratio is
// what building the scene costs on top of reading it.
void BM_LoadRatio(benchmark::State& state) {
  const BenchSceneFile scene(static_cast<int>(state.range(0)));
  double bestLoad = 1e9, bestParse = 1e9;
  engine::Engine e(quietConfig(scene.dir));
  for (auto _ : state) {
    const double t0 = threadSeconds();
    if (!e.loadScene("Bench", engine::LoadMode::Single)) state.SkipWithError("load failed");
    const double t1 = threadSeconds();
    rawParse(scene.file);
    const double t2 = threadSeconds();
    bestLoad = std::min(bestLoad, t1 - t0);
    bestParse = std::min(bestParse, t2 - t1);
  }
  state.counters["load_ms"] = bestLoad * 1e3;
  state.counters["parse_ms"] = bestParse * 1e3;
  state.counters["ratio"] = bestLoad / bestParse;
}
BENCHMARK(BM_LoadRatio)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The game's Gameplay scene, read from data/scenes as a load reads it: the
// file and every part it includes, found once by walking the includes.
struct GameplayFiles {
  std::filesystem::path dir = ORV_SOURCE_DATA_DIR "/scenes";
  std::string text;                          // Gameplay.json itself
  std::vector<std::filesystem::path> files;  // it and its parts, as the load reads them

  GameplayFiles() { add(dir / "Gameplay.json"); }

  void add(const std::filesystem::path& file) {
    std::string t, why;
    if (!engine::readWholeFile(file, t, why, engine::SceneLoader::kMaxSceneBytes)) std::abort();
    if (files.empty()) text = t;
    files.push_back(file);
    walk(nlohmann::json::parse(t, nullptr, true, true));
  }
  void walk(const nlohmann::json& j) {
    if (j.is_object()) {
      if (auto inc = j.find("include"); inc != j.end() && inc->is_string())
        add(dir / (inc->get<std::string>() + ".json"));
      for (auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  }
};

// The Gameplay scene built from its files (nothing woken: the bootstrap
// would go on to load the player's scene and a level) against the raw parse
// of the same files, as BM_LoadRatio does for the generated scenes.
void BM_GameplayLoadRatio(benchmark::State& state) {
  const GameplayFiles scene;
  engine::Engine e(quietConfig(scene.dir));
  double bestLoad = 1e9, bestParse = 1e9;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    auto built = engine::SceneLoader::build(e, "Gameplay", scene.text, "Gameplay.json");
    built.reset();
    const double t1 = threadSeconds();
    for (auto& f : scene.files) rawParse(f);
    const double t2 = threadSeconds();
    bestLoad = std::min(bestLoad, t1 - t0);
    bestParse = std::min(bestParse, t2 - t1);
  }
  state.counters["files"] = static_cast<double>(scene.files.size());
  state.counters["load_ms"] = bestLoad * 1e3;
  state.counters["parse_ms"] = bestParse * 1e3;
  state.counters["ratio"] = bestLoad / bestParse;
}
BENCHMARK(BM_GameplayLoadRatio)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
