#pragma once

// A gameplay scene built for the flow tests, on top of the small player scene
// in tests/fixtures/flow/OrvController.json.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/AnalyticsMemory.h"
#include "flow/LevelManager.h"
#include "flow/UI_Manager.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

namespace flow_test {

struct LevelSpec {
  int index;
  std::string outfit;
};

struct GameplayOptions {
  // Records in array order; level object i is "Levels/Level<i>".
  std::vector<LevelSpec> levels = {{0, "uniform"}, {1, "casual"}, {2, "party"}, {3, "sports"},
                                   {4, "uniform"}, {5, "casual"}, {6, "party"}, {7, "sports"},
                                   {8, "uniform"}, {9, "casual"}};
  bool testing = true;
  bool logger = true;     // an FbAnalytics object
  bool bgm = false;       // an object tagged "BGM" with music at volume 0.8
  bool bgmSource = true;  // ... that carries an AudioSource
};

// Level i spawns at local (i, 0, 2i) turned 30i degrees, under a "Levels" root
// that is itself moved, so local and world poses differ.
inline std::string gameplayJson(const GameplayOptions& o) {
  using nlohmann::json;
  json levels = json::array(), records = json::array(), counters = json::array();
  for (size_t i = 0; i < o.levels.size(); ++i) {
    const std::string name = "Level" + std::to_string(i);
    auto count = [&](const char* what) {
      return json::array(
          {{{"target", std::string("Counters/") + what + std::to_string(i) + ":Probe"},
            {"op", "Add"},
            {"arg", 1}}});
    };
    for (const char* what : {"Init", "Complete", "Fail"})
      counters.push_back(
          {{"name", what + std::to_string(i)}, {"components", {{{"type", "Probe"}}}}});
    levels.push_back({{"name", name},
                      {"active", false},
                      {"components",
                       {{{"type", "Level"},
                         {"position", "Levels/" + name + "/Spawn"},
                         {"outfit", o.levels[i].outfit},
                         {"OnInit", count("Init")},
                         {"OnLevelComplete", count("Complete")},
                         {"OnLevelFail", count("Fail")}}}},
                      {"children",
                       {{{"name", "Spawn"},
                         {"position", {float(i), 0.0f, 2.0f * float(i)}},
                         {"rotation", {0.0f, 30.0f * float(i), 0.0f}}}}}});
    records.push_back({{"level", "Levels/" + name + ":Level"}, {"index", o.levels[i].index}});
  }
  json objects = json::array();
  if (o.bgm) {
    json bgm = {{"name", "BGM"}, {"tag", "BGM"}};
    if (o.bgmSource)
      bgm["components"] = {{{"type", "AudioSource"}, {"volume", 0.8}, {"clip", "menu_music"}}};
    objects.push_back(bgm);
  }
  objects.push_back({{"name", "Environment"}, {"active", false}});
  objects.push_back({{"name", "Loading"}, {"active", false}});
  objects.push_back({{"name", "Counters"}, {"children", counters}});
  objects.push_back(
      {{"name", "Managers"},
       {"children",
        {{{"name", "Bootstrap"},
          {"components",
           {{{"type", "LoadOrvController"},
             {"Enviornment", "Environment"},
             {"loading", "Loading"},
             {"Testing", o.testing}}}}},
         {{"name", "LevelManager"},
          {"components", {{{"type", "LevelManager"}, {"levels", records}}}}},
         {{"name", "Music"},
          {"components", {{{"type", "AudioSource"}, {"clip", "gameplay_music"}, {"loop", true}}}}},
         {{"name", "InstanceManager"},
          {"components",
           {{{"type", "InstanceManager"}, {"gameplayMusic", "Managers/Music:AudioSource"}}}}},
         {{"name", "Sound"},
          {"components",
           {{{"type", "AudioSource"}, {"playOnAwake", false}}, {{"type", "AudioManager"}}}}},
         {{"name", "Effects"},
          {"components",
           {{{"type", "ParticlesFX_Manager"},
             {"PFX", {"Managers/Effects/Spark", "Managers/Effects/Smoke"}}}}},
          {"children", {{{"name", "Spark"}}, {{"name", "Smoke"}}}}}}}});
  objects.push_back({{"name", "Levels"}, {"position", {100, 0, 50}}, {"children", levels}});
  // Last: it moves itself to the kept scene as the scene wakes.
  if (o.logger)
    objects.push_back({{"name", "Analytics"}, {"components", {{{"type", "FbAnalytics"}}}}});
  return json{{"objects", objects}}.dump();
}

// An engine on the flow fixtures with an in-memory analytics service whose
// check reports available on the next frame.
class FlowEngine {
 public:
  explicit FlowEngine(uint64_t seed = 1)
      : e(std::filesystem::path(ORV_FIXTURES_DIR) / "flow", {}, seed),
        analytics(std::make_shared<engine::MemoryAnalytics>(*e)) {
    e->provide<engine::AnalyticsSdk>(analytics);
    e->log().addSink([this](engine::LogLevel level, const std::string& line) {
      if (level == engine::LogLevel::Error) errors.push_back(line);
    });
  }

  // Loads the gameplay scene; the bootstrap starts with it.
  void load(const GameplayOptions& o = {}) { e.load(gameplayJson(o), "Gameplay"); }
  // Loads it and runs past the bootstrap's 1 s wait.
  void start(const GameplayOptions& o = {}) {
    load(o);
    e.run(1.1);
  }

  ORV::LevelManager& levels() { return *ORV::LevelManager::Instance(); }
  ORV::UI_Manager& hud() { return e.component<ORV::UI_Manager>("HUD"); }
  bool active(const std::string& path) { return e.find(path).activeSelf(); }
  int counter(const std::string& name) {
    return e.component<testing_support::Probe>("Counters/" + name).count;
  }
  std::vector<std::string> activeLevels() {
    std::vector<std::string> out;
    for (auto& child : e.find("Levels").children())
      if (child->activeSelf()) out.push_back(child->name());
    return out;
  }

  testing_support::TestEngine e;
  std::shared_ptr<engine::MemoryAnalytics> analytics;
  std::vector<std::string> errors;  // error lines of the log
};

}  // namespace flow_test
