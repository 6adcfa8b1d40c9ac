// The work a frame of a level costs before the GPU sees it, headless: the
// scene gathered into the draw list (every solid, the characters' figures
// posed, cars, buildings, the light) and the HUD laid out. The GL passes
// themselves are the renderer's; here there is only software GL, whose
// figure is in README.md.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "engine/render/SceneDraw.h"
#include "hud/HudLayout.h"

namespace {

// Level `range(0)` of the game's own data, 1.5 s in: past the loading
// screen, the level's opening running.
void BM_DrawFrame(benchmark::State& state) {
  engine::EngineConfig config;
  config.sceneDir = ORV_SOURCE_DATA_DIR "/scenes";
  config.console = false;
  engine::Engine e(config);
  e.settings().set("SelectedLevel", static_cast<int>(state.range(0)));
  if (!e.loadScene("Gameplay", engine::LoadMode::Single)) {
    state.SkipWithError("the Gameplay scene did not load");
    return;
  }
  for (int i = 0; i < 90; ++i) e.step(1.0 / 60.0);

  engine::SceneFrame frame;
  ORV::HudLayout hud;
  for (auto _ : state) {
    engine::gatherScene(e, frame, false);
    hud.build(e, engine::UIElement::referenceResolution);
    benchmark::DoNotOptimize(frame.items.items().data());
    benchmark::DoNotOptimize(hud.nodes().data());
  }
  state.counters["solids"] = static_cast<double>(frame.items.size());
  state.counters["figures"] = static_cast<double>(frame.figures.size());
  state.counters["hud"] = static_cast<double>(hud.nodes().size());
}

}  // namespace

BENCHMARK(BM_DrawFrame)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);
