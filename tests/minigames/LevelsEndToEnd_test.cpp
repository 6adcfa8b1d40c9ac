// The race and throw levels through the real scene files and input scripts:
// the gameplay scene with "SelectedLevel" stored, run frame by frame to the
// complete or fail panel.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include "support/OrvProcess.h"

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/InputScript.h"
#include "engine/paths/Path.h"
#include "minigames/BasketBall.h"
#include "minigames/LapCounter.h"
#include "support/TestEngine.h"

using ORV::BasketBall;
using ORV::LapCounter;

extern char** environ;

using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

std::string script(const char* name) {
  return std::string(ORV_SOURCE_DATA_DIR "/input/") + name;
}

void storeLevel(const std::filesystem::path& dir, int level) {
  std::ofstream(dir / "settings.json") << nlohmann::json{{"SelectedLevel", level}}.dump();
}

// The gameplay scene playing `level` under an input script (real time = game
// time: the scripts never change the time scale).
class LevelRun {
 public:
  LevelRun(int level, const std::string& scriptText, const std::string& label)
      : e(ORV_SOURCE_DATA_DIR "/scenes", (storeLevel(dir.path(), level), dir.path())) {
    if (!e->loadScene("Gameplay", engine::LoadMode::Single))
      throw std::runtime_error("no Gameplay");
    e->system<engine::InputScriptSystem>().setScript(engine::InputScript::parse(scriptText, label));
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs until `t` seconds since the start.
  void until(double t) {
    while (e->time().realtime + 1e-9 < t && !e->system<engine::InputScriptSystem>().quitRequested())
      e.frame();
  }
  bool shown(const char* path) { return e.find(path).activeInHierarchy(); }
  int laps(const char* counter) {
    return e.component<LapCounter>(std::string("Levels/Level1/Laps/") + counter).laps();
  }
  float speed(const char* racer) {
    return e.component<engine::PathCart>(std::string("Levels/Level1/") + racer).speed;
  }

  TempDir dir;
  TestEngine e;
};

std::string hudLaps(LevelRun& run, const char* racer) {
  return run.e
      .component<engine::Text>(std::string("Levels/Level1/RaceUI/Standings/") + racer + "/Count")
      .text;
}

TEST(RaceLevel, TappingEverySecondWinsTheRace) {
  LevelRun run(1, LevelRun::read(script("level1_race_win.txt")), "level1_race_win.txt");
  // Before the race: Sam walks, the racers wait, the race's HUD is away.
  run.until(20.0);
  EXPECT_TRUE(run.shown("Player/Body"));
  EXPECT_TRUE(run.shown("Player/Body/Outfits/Sports"));
  EXPECT_FALSE(run.shown("Levels/Level1/PlayerRacer")) << "one Sam on screen";
  EXPECT_FALSE(run.shown("Levels/Level1/RaceUI"));
  EXPECT_FALSE(run.shown("Levels/Level1/PlayerRacer/RaceCam"));
  EXPECT_EQ(run.speed("Opponent2"), 0.0f);

  // The countdown after Mara's call: Sam's walker steps aside for the racer.
  run.until(26.0);
  EXPECT_TRUE(run.shown("Levels/Level1/Countdown/View"));
  EXPECT_FALSE(run.shown("Levels/Level1/RaceUI/TapTap"));
  EXPECT_FALSE(run.shown("Player/Body"));
  EXPECT_TRUE(run.shown("Levels/Level1/PlayerRacer"));
  EXPECT_TRUE(run.shown("Levels/Level1/RaceUI/Standings"));
  EXPECT_EQ(hudLaps(run, "Sam"), "Lap 0/5");
  EXPECT_EQ(run.speed("Opponent2"), 0.0f);

  run.until(29.5);  // the race is on
  EXPECT_FALSE(run.shown("Levels/Level1/Countdown/View"));
  EXPECT_TRUE(run.shown("Levels/Level1/RaceUI/TapTap/Tap1"));
  EXPECT_FLOAT_EQ(run.speed("PlayerRacer"), 1.4f);
  EXPECT_FLOAT_EQ(run.speed("Opponent2"), 1.7f);

  // From the first tap on the burst holds.
  run.until(30.2);
  for (double t = 30.5; t < 51.0; t += 0.5) {
    run.until(t);
    ASSERT_FLOAT_EQ(run.speed("PlayerRacer"), 2.0f) << "at " << t;
  }
  run.until(59.9);  // after the last words, before the press of "Next level"
  EXPECT_TRUE(run.shown("HUD/CompletePanel"));
  EXPECT_FALSE(run.shown("HUD/FailPanel"));
  EXPECT_EQ(run.laps("Player"), 5);
  EXPECT_LT(run.laps("Opponent2"), 5);
  // Sam's standing counts laps as the others' do, the last one too.
  EXPECT_EQ(hudLaps(run, "Sam"), "Lap 5/5");
  EXPECT_FALSE(run.shown("Levels/Level1/PlayerRacer")) << "Sam is back on foot, alone";
  EXPECT_FALSE(run.shown("Levels/Level1/RaceUI"));
  EXPECT_EQ(run.speed("PlayerRacer"), 0.0f);
  // Back on foot by the coach.
  EXPECT_TRUE(run.shown("Player/Body"));
  EXPECT_LT(glm::distance(run.e.find("Player").position(),
                          run.e.find("Levels/Level1/Finish/Spot").position()),
            0.1f);
}

TEST(RaceLevel, NotTappingLosesTheRace) {
  LevelRun run(1, LevelRun::read(script("level1_race_lose.txt")), "level1_race_lose.txt");
  run.until(64.0);
  EXPECT_TRUE(run.shown("HUD/FailPanel"));
  EXPECT_FALSE(run.shown("HUD/CompletePanel"));
  EXPECT_EQ(run.laps("Opponent2"), 5);
  EXPECT_LT(run.laps("Player"), 5);
  EXPECT_EQ(hudLaps(run, "Dorian"), "Lap 5/5");
  EXPECT_TRUE(run.shown("Player/Body"));
}

TEST(ThrowLevel, FiveWellTimedThrowsWin) {
  LevelRun run(2, LevelRun::read(script("level2_throw_win.txt")), "level2_throw_win.txt");
  auto& game = run.e.component<BasketBall>("Levels/Level2/Game");
  // ACT at the line (18.5 s): the countdown runs, the walker steps aside
  // for Sam at the line, no shooting yet.
  run.until(20.0);
  EXPECT_TRUE(run.shown("Levels/Level2/Countdown/Banner"));
  EXPECT_FALSE(run.shown("Player/Body"));
  EXPECT_TRUE(run.shown("Levels/Level2/GameUI"));
  EXPECT_FALSE(run.shown("Levels/Level2/GameUI/Shoot"));
  run.until(24.2);
  EXPECT_FALSE(run.shown("Levels/Level2/Countdown/Go"));
  EXPECT_FALSE(run.e.component<engine::Button>("Levels/Level2/GameUI/Shoot").interactable)
      << "first throw";
  run.until(26.5);
  EXPECT_EQ(game.hits(), 1);
  EXPECT_EQ(run.e.component<engine::Text>("Levels/Level2/GameUI/Baskets").text, "Basket: 1/5");
  run.until(50.9);  // after Dorian's last words, before the press of "Next level"
  EXPECT_EQ(game.hits(), 5);
  EXPECT_EQ(game.misses(), 0);
  EXPECT_TRUE(run.shown("HUD/CompletePanel"));
  EXPECT_FALSE(run.shown("HUD/FailPanel"));
  EXPECT_TRUE(run.shown("Player/Body"));
  EXPECT_FALSE(run.shown("Levels/Level2/GameUI"));
}

// Throws at the swing's ends miss the hoop; the fifth miss loses.
TEST(ThrowLevel, ThrowsAtTheWrongMomentMissAndLose) {
  LevelRun run(2, LevelRun::read(script("level2_throw_lose.txt")), "level2_throw_lose.txt");
  auto& game = run.e.component<BasketBall>("Levels/Level2/Game");
  run.until(47.0);
  EXPECT_EQ(game.hits(), 0);
  EXPECT_EQ(game.misses(), 5);
  EXPECT_EQ(run.e.component<engine::Text>("Levels/Level2/GameUI/Misses").text, "Miss: 5/5");
  EXPECT_TRUE(run.shown("HUD/FailPanel"));
  EXPECT_FALSE(run.shown("HUD/CompletePanel"));
}

// The same race through the real command line, as a tester would run it.
TEST(RaceLevel, OrvRunReachesTheCompletePanel) {
  TempDir dir;
  storeLevel(dir.path(), 1);
  const std::string state = (dir.path() / "state.json").string();
  std::vector<std::string> args = {"run",
                                   "--scene",
                                   "Gameplay",
                                   "--scenes",
                                   ORV_SOURCE_DATA_DIR "/scenes",
                                   "--data-dir",
                                   dir.path().string(),
                                   "--input",
                                   script("level1_race_win.txt"),
                                   "--seconds",
                                   "59.9",
                                   "--state",
                                   state};
  const testing_support::OrvResult run = testing_support::runOrv(args);
  EXPECT_EQ(run.code, 0) << run.err;

  const auto dump = nlohmann::json::parse(LevelRun::read(state));
  std::function<const nlohmann::json*(const nlohmann::json&, const std::string&)> find =
      [&](const nlohmann::json& objects, const std::string& path) -> const nlohmann::json* {
    for (const auto& o : objects) {
      if (o["path"] == path) return &o;
      if (const auto* f = find(o["children"], path)) return f;
    }
    return nullptr;
  };
  const nlohmann::json* complete = nullptr;
  const nlohmann::json* fail = nullptr;
  for (const auto& scene : dump["scenes"]) {
    if (!complete) complete = find(scene["objects"], "HUD/CompletePanel");
    if (!fail) fail = find(scene["objects"], "HUD/FailPanel");
  }
  ASSERT_NE(complete, nullptr);
  ASSERT_NE(fail, nullptr);
  EXPECT_EQ((*complete)["activeSelf"], true);
  EXPECT_EQ((*fail)["activeSelf"], false);
}

}  // namespace
