// The gameplay scene through the real scene files: level 3 played by its input
// script to the complete panel and on to level 4 across the scene reload.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include "support/OrvProcess.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/InputScript.h"
#include "engine/services/AnalyticsFile.h"
#include "flow/FbAnalytics.h"
#include "flow/LevelManager.h"
#include "flow/UI_Manager.h"
#include "support/TestEngine.h"

using ORV::FbAnalytics;
using ORV::LevelManager;

extern char** environ;

using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

const char* kScript = ORV_SOURCE_DATA_DIR "/input/level3_ribbon_win.txt";

std::vector<std::string> analyticsEvents(const std::filesystem::path& file) {
  std::vector<std::string> out;
  for (const std::string& line : engine::readAnalyticsLines(file))
    out.push_back(nlohmann::json::parse(line).at("event").get<std::string>());
  return out;
}

void storeProgress(const std::filesystem::path& dir, int selected, int unlocked) {
  std::ofstream(dir / "settings.json")
      << nlohmann::json{{"SelectedLevel", selected}, {"UnlockedLevels", unlocked}}.dump();
}

std::vector<std::string> activeLevels(engine::Engine& e) {
  std::vector<std::string> out;
  if (engine::SceneObject* levels = e.findObject("Levels"))
    for (auto& level : levels->children())
      if (level->activeSelf()) out.push_back(level->name());
  return out;
}

TEST(GameplayEndToEnd, LevelThreeIsPlayedToItsPanelAndTheNextLevelStarts) {
  TempDir dir;
  storeProgress(dir.path(), 3, 4);
  TestEngine e(ORV_SOURCE_DATA_DIR "/scenes", dir.path());
  e->provide<engine::AnalyticsSdk>(
      std::make_shared<engine::FileAnalytics>(*e, dir.path() / "analytics.jsonl"));
  ASSERT_TRUE(e->loadScene("Gameplay", engine::LoadMode::Single));
  e->system<engine::InputScriptSystem>().setScript(engine::InputScript::load(kScript));

  // Bootstrap: overlay up for the first second, then level 3 at its spawn.
  e.run(0.5);
  EXPECT_TRUE(e.find("LoadingOverlay").activeSelf());
  EXPECT_TRUE(activeLevels(*e).empty());
  e.run(0.6);
  EXPECT_FALSE(e.find("LoadingOverlay").activeSelf());
  EXPECT_EQ(activeLevels(*e), std::vector<std::string>{"Level3"});
  EXPECT_TRUE(e.find("Environment").activeSelf());
  EXPECT_EQ(e.find("Player").localPosition(), e.find("Levels/Level3/Spawn").localPosition());
  EXPECT_TRUE(e.find("Player/Body/Outfits/Uniform").activeSelf());
  EXPECT_TRUE(e.find("Levels/Level3/Cutscene").activeSelf());
  EXPECT_FALSE(e.find("HUD/PlayerControls/ActionButton").activeSelf());
  // Run stand-alone, the gameplay scene has no menu music to silence: said once.
  EXPECT_EQ(e.loggedCount("no active object tagged \"BGM\""), 1u);

  // After the cutscene and Reyes's lines the first hint pops open, and
  // closes on its own a few seconds later.
  e.run(10.7);
  EXPECT_FLOAT_EQ(e.find("HUD/HintPanel").localScale().x, 1.0f);
  EXPECT_NE(ORV::UI_Manager::Instance()->hintText->text.find("bakery corner"), std::string::npos);

  // The script follows the clues to the ribbon in the hedge.
  e.run(45.2);
  EXPECT_TRUE(e.find("HUD/CompletePanel").activeSelf());
  EXPECT_FLOAT_EQ(e.find("HUD/HintPanel").localScale().x, 0.0f);
  // The ribbon has left the hedge for Sam's hand.
  EXPECT_EQ(e->findObject("Levels/Level3/Hedge/Ribbon"), nullptr);
  EXPECT_NE(
      e->findObject("Player/Rig/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/Ribbon"),
      nullptr);
  EXPECT_EQ(e->settings().get("UnlockedLevels"), 4);  // the end itself stores nothing

  // ... and presses "Next level": gameplay again, now with level 4.
  e.run(3.5);
  EXPECT_EQ(e->settings().get("UnlockedLevels"), 5);
  EXPECT_EQ(e->settings().get("SelectedLevel"), 4);
  EXPECT_EQ(activeLevels(*e), std::vector<std::string>{"Level4"});
  // Level 4 starts in casual clothes; the party outfit comes with Lena.
  EXPECT_TRUE(e.find("Player/Body/Outfits/Casual").activeSelf());
  EXPECT_FALSE(e.find("HUD/CompletePanel").activeSelf());
  EXPECT_EQ(LevelManager::Instance()->playingLevel(), 4);
  // One logger for the whole run, in the scene of objects kept across loads.
  ASSERT_TRUE(FbAnalytics::Instance);
  EXPECT_EQ(FbAnalytics::Instance->object().scene(), &e->persistentScene());
  EXPECT_EQ(e->findObjectsOfType<FbAnalytics>().size(), 1u);

  EXPECT_EQ(analyticsEvents(dir.path() / "analytics.jsonl"),
            (std::vector<std::string>{"UserIsPlaying_LevelNo_Mode_1_3", "Level_completed_mode_1_3",
                                      "UserIsPlaying_LevelNo_Mode_1_4"}));
}

// The same run through the game's executable, as a tester would start it.
TEST(GameplayEndToEnd, TheOrvRunOfTheScriptStoresProgressAndReportsTheLevels) {
  TempDir dir;
  storeProgress(dir.path(), 3, 4);
  const std::string data = dir.path().string();
  std::vector<std::string> args = {
      "run",        "--scene", "Gameplay", "--scenes", ORV_SOURCE_DATA_DIR "/scenes",
      "--data-dir", data,      "--input",  kScript,    "--seconds",
      "70"};
  const testing_support::OrvResult run = testing_support::runOrv(args);
  const std::string log = run.out + run.err;
  EXPECT_EQ(run.code, 0) << log;

  std::ifstream settingsFile(dir.path() / "settings.json");
  const auto settings = nlohmann::json::parse(settingsFile);
  EXPECT_EQ(settings.at("UnlockedLevels"), 5);
  EXPECT_EQ(settings.at("SelectedLevel"), 4);
  EXPECT_EQ(analyticsEvents(dir.path() / "analytics.jsonl"),
            (std::vector<std::string>{"UserIsPlaying_LevelNo_Mode_1_3", "Level_completed_mode_1_3",
                                      "UserIsPlaying_LevelNo_Mode_1_4"}));
  // The script quits early, once level 4 is under way.
  EXPECT_NE(log.find("run: 3510 frames"), std::string::npos) << log;
}

}  // namespace
