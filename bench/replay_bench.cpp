// Long input scripts: a recording replayed frame by frame, and script lines
// that name objects among many roots. Both grow with lines plus frames (or
// objects), not with their product.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"

namespace {

engine::EngineConfig quiet() {
  engine::EngineConfig config;
  config.console = false;
  return config;
}

// N lines, one a frame (an hour's recording is 216 000), replayed to the end.
void BM_ReplayARecording(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::to_string((i + 1) / 60.0) + " log l\n";
  const engine::InputScript script = engine::InputScript::parse(text, "rec.txt");
  for (auto _ : state) {
    engine::Engine e(quiet());
    e.log().setConsole(false);
    e.system<engine::InputScriptSystem>().setScript(script);
    for (int f = 0; f <= lines; ++f) e.step(1.0 / 60.0);
    benchmark::DoNotOptimize(e.system<engine::InputScriptSystem>().applied());
  }
  state.SetComplexityN(lines);
}
BENCHMARK(BM_ReplayARecording)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// N roots, each named by one `set` line, all due on the first frame.
void BM_ScriptLinesAmongManyRoots(benchmark::State& state) {
  const int roots = static_cast<int>(state.range(0));
  std::string scene = R"({"objects": [)", text;
  for (int i = 0; i < roots; ++i) {
    const std::string name = "R" + std::to_string(i);
    scene += std::string(i ? "," : "") + R"({"name": ")" + name +
             R"(", "components": [{"type": "CanvasGroup"}]})";
    text += "0 set " + name + ":CanvasGroup alpha 0.5\n";
  }
  scene += "]}";
  const auto dir =
      std::filesystem::temp_directory_path() / ("orv-replay-bench-" + std::to_string(::getpid()));
  std::string error;
  if (!engine::writeFileAtomically(dir / "Many.json", scene, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const engine::InputScript script = engine::InputScript::parse(text, "many.txt");
  for (auto _ : state) {
    state.PauseTiming();
    engine::EngineConfig config = quiet();
    config.sceneDir = dir;
    engine::Engine e(config);
    e.loadScene("Many", engine::LoadMode::Single);
    e.system<engine::InputScriptSystem>().setScript(script);
    state.ResumeTiming();
    e.step(1.0 / 60.0);
  }
  std::filesystem::remove_all(dir);
  state.SetComplexityN(roots);
}
BENCHMARK(BM_ScriptLinesAmongManyRoots)
    ->Arg(4000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
