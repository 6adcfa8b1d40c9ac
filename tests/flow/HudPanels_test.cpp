// The gameplay HUD of the real scene files around its panels: one panel at a
// time, the hint under none of them, the pause button wherever the player
// may pause, and the music and sound switches.

#include <gtest/gtest.h>

#include "flow/LevelManager.h"
#include "flow/UI_Manager.h"
#include "engine/services/AnalyticsMemory.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/Button.h"
#include "player/GameManager.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

struct Gameplay {
  explicit Gameplay(int level, std::vector<std::pair<std::string, int>> stored = {})
      : e(ORV_SOURCE_DATA_DIR "/scenes"), analytics(std::make_shared<engine::MemoryAnalytics>(*e)) {
    e->provide<engine::AnalyticsSdk>(analytics);
    e->settings().set("SelectedLevel", level);
    for (auto& [key, value] : stored) e->settings().set(key, value);
    EXPECT_TRUE(e->loadScene("Gameplay", engine::LoadMode::Single));
  }
  bool active(const std::string& path) { return e.find(path).activeSelf(); }
  bool press(const std::string& path) { return e.component<engine::Button>(path).press(); }
  ORV::UI_Manager& hud() { return *ORV::UI_Manager::Instance(); }
  std::string text(const std::string& path) { return e.component<engine::Text>(path).text; }

  TestEngine e;
  std::shared_ptr<engine::MemoryAnalytics> analytics;
};

TEST(HudPanels, EachPanelCoversTheHintAndTheCompletePanelReplacesTheOthers) {
  Gameplay g(3);
  g.e.run(1.5);
  g.hud().GiveHint("Follow the ribbon");
  g.e.run(0.5);  // the hint is open
  ASSERT_TRUE(g.active("HUD/HintPanel"));
  ASSERT_FLOAT_EQ(g.e.find("HUD/HintPanel").localScale().x, 1.0f);

  // Paused: the hint goes under the panel and comes back on resume; the
  // pause button is not there to press twice.
  ASSERT_TRUE(g.press("HUD/PauseButton"));
  g.e.frame();
  EXPECT_FALSE(g.active("HUD/HintPanel"));
  EXPECT_FALSE(g.active("HUD/PauseButton"));
  ASSERT_TRUE(g.press("HUD/PausePanel/Resume"));
  g.e.frame();
  EXPECT_TRUE(g.active("HUD/HintPanel"));
  EXPECT_TRUE(g.active("HUD/PauseButton"));

  // Lost while paused: the fail panel alone, saying why.
  g.hud().PauseGame(true);
  LevelManager::Instance()->_LevelFail();
  g.hud().SetFailReason("Five misses");
  g.e.frame();
  EXPECT_TRUE(g.active("HUD/FailPanel"));
  EXPECT_FALSE(g.active("HUD/PausePanel"));
  EXPECT_FALSE(g.active("HUD/HintPanel"));
  EXPECT_FALSE(g.active("HUD/PauseButton"));
  EXPECT_EQ(g.text("HUD/FailPanel/Reason"), "Five misses");
  EXPECT_EQ(g.e->time().timeScale, 1.0) << "the pause ended with the level";

  // Skipped from the fail panel (the reward's own step): the complete panel
  // takes its place.
  ORV::GameManager::Instance()->SkipLevel();
  g.e.run(1.0);
  EXPECT_TRUE(g.active("HUD/CompletePanel"));
  EXPECT_FALSE(g.active("HUD/FailPanel"));
  EXPECT_FALSE(g.active("HUD/HintPanel"));
  EXPECT_EQ(g.analytics->events(),
            (std::vector<std::string>{"UserIsPlaying_LevelNo_Mode_1_3", "Level_failed_mode_1_3",
                                      "Level_completed_mode_1_3"}));
}

TEST(HudPanels, ThePauseButtonStaysThroughGamesButNotACutscenesLastSecond) {
  Gameplay g(0);
  g.e.run(1.5);  // level 0's opening cutscene hides the controls
  ASSERT_EQ(g.hud().PlayerControls->alpha, 0.0f);
  EXPECT_TRUE(g.active("HUD/PauseButton"));
  engine::TimelineDirector* film = nullptr;
  for (auto* d : g.e->findObjectsOfType<engine::TimelineDirector>())
    if (d->isPlaying()) film = d;
  ASSERT_NE(film, nullptr);
  while (film->isPlaying() && film->duration() - film->time() > 1.5) g.e.frame();
  EXPECT_TRUE(g.active("HUD/PauseButton"));
  while (film->isPlaying() && film->duration() - film->time() > 0.9) g.e.frame();
  g.e.frame();
  EXPECT_FALSE(g.active("HUD/PauseButton")) << "the cutscene's last second";
  g.e.run(1.5);
  ASSERT_FALSE(film->isPlaying());
  EXPECT_TRUE(g.active("HUD/PauseButton"));

  // A mini-game hides the controls as a cutscene does; the button stays.
  g.hud().GameplayUIState(false);
  g.e.frame();
  EXPECT_TRUE(g.active("HUD/PauseButton"));
  EXPECT_TRUE(g.press("HUD/PauseButton"));
  EXPECT_TRUE(g.active("HUD/PausePanel"));
}

TEST(HudPanels, MusicAndSoundSwitchesAreStoredAndTakeEffectAtOnce) {
  Gameplay g(0, {{"MusicOn", 0}});
  g.e.run(1.5);
  EXPECT_FALSE(g.e->soundSwitches().music) << "as stored";
  EXPECT_TRUE(g.e->soundSwitches().effects) << "on when never set";
  EXPECT_EQ(g.text("HUD/PausePanel/Music/Label"), "Music: OFF");
  EXPECT_EQ(g.text("HUD/PausePanel/Sound/Label"), "Sound: ON");

  ASSERT_TRUE(g.press("HUD/PauseButton"));
  ASSERT_TRUE(g.press("HUD/PausePanel/Music"));
  ASSERT_TRUE(g.press("HUD/PausePanel/Sound"));
  EXPECT_TRUE(g.e->soundSwitches().music);
  EXPECT_FALSE(g.e->soundSwitches().effects);
  EXPECT_EQ(g.e->settings().get("MusicOn", -1), 1);
  EXPECT_EQ(g.e->settings().get("SoundOn", -1), 0);
  EXPECT_EQ(g.text("HUD/PausePanel/Music/Label"), "Music: ON");
  EXPECT_EQ(g.text("HUD/PausePanel/Sound/Label"), "Sound: OFF");
  // The game's own keys are left as they were.
  EXPECT_EQ(g.e->settings().get("SelectedLevel", -1), 0);
  EXPECT_FALSE(g.e->settings().has("UnlockedLevels"));
}

}  // namespace
