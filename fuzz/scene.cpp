// Scene files: any text is a list of problems, never a crash or a hang.
// Includes resolve in fuzz/scenes, whose parts are as small as the seeds: a
// whole level per execution would leave few executions for the rest.
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    engine::EngineConfig config;
    config.sceneDir = ORV_FUZZ_SCENES_DIR;
    config.console = false;
    return new engine::Engine(config);
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto problems = engine::SceneLoader::validateText(*engine, text, "fuzz.json");
  for (const auto& p : problems)
    if (p.file.empty() || p.message.empty()) __builtin_trap();  // every problem names both
  return 0;
}
