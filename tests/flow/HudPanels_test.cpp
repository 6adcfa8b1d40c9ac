// The gameplay HUD of the real scene files around its panels: one panel at a
// time, the hint under none of them, the pause button wherever the player
// may pause, and the music and sound switches.

#include <gtest/gtest.h>

#include "engine/services/AnalyticsMemory.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/Button.h"
#include "flow/LevelManager.h"
#include "flow/UI_Manager.h"
#include "player/GameManager.h"
#include "story/DialogueManager.h"
#include "story/DialogueTrigger.h"
#include "support/TestEngine.h"

using ORV::DialogueManager;
using ORV::DialogueTrigger;
using ORV::LevelManager;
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
  // Past the level's opening cutscene and the talk after it, which keep
  // hints back.
  void pastOpening(int level) {
    e.run(1.5);  // the level starts
    const std::string cutscene = "Levels/Level" + std::to_string(level) + "/Cutscene";
    for (int i = 0; i < 600 && e.find(cutscene).activeInHierarchy(); ++i) e.frame();
    e.run(0.5);
    for (int line = 0; line < 10 && DialogueManager::StoredInstance()->currentLine(); ++line) {
      DialogueManager::StoredInstance()->ContinueButton();
      e.run(0.5);
    }
  }
  bool press(const std::string& path) { return e.component<engine::Button>(path).press(); }
  ORV::UI_Manager& hud() { return *ORV::UI_Manager::Instance(); }
  std::string text(const std::string& path) { return e.component<engine::Text>(path).text; }

  TestEngine e;
  std::shared_ptr<engine::MemoryAnalytics> analytics;
};

TEST(HudPanels, EachPanelCoversTheHintAndTheCompletePanelReplacesTheOthers) {
  Gameplay g(3);
  g.pastOpening(3);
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

// A one-line dialogue and a one-second cutscene, beside the level.
constexpr const char* kCovers = R"({"objects": [
  {"name": "Chat", "components": [{"type": "DialogueTrigger", "isPlayer": false,
    "dialogues": [{"dialogueText": "<b>Nino:</b> Fresh bread!"}]}]},
  {"name": "Film", "active": false, "components": [
    {"type": "TimelineDirector", "playOnAwake": false, "wrapMode": "none",
     "timeline": {"name": "Film", "duration": 1.0, "tracks": []}},
    {"type": "TimelineController", "Director": "Film:TimelineDirector"},
    {"type": "TimelineEvents", "timelineAssets": "Film/Assets",
     "OnTimelinePlay": [{"target": "Film:TimelineController", "op": "PlayTimeline"}]}],
   "children": [{"name": "Assets", "active": false}]}]})";

TEST(HudPanels, NoHintStaysUpUnderADialogueACutsceneOrAPanel) {
  enum class Before { Up, GivenUnder, ClearedUnder };
  struct Case {
    const char* cover;
    Before before;
    // What shows once the cover has gone (the complete and fail panels stay).
    const char* after;
  };
  const Case cases[] = {
      // A pause leaves the moment as it was: its hint comes back.
      {"pause", Before::Up, "Follow the ribbon"},
      // A dialogue or a cutscene moves the story on: the hint up before it
      // is over, the one given in it is shown after it.
      {"dialogue", Before::Up, nullptr},
      {"dialogue", Before::GivenUnder, "Ask Bruno"},
      {"dialogue", Before::ClearedUnder, nullptr},
      {"cutscene", Before::Up, nullptr},
      {"cutscene", Before::GivenUnder, "Ask Bruno"},
      {"cutscene", Before::ClearedUnder, nullptr},
      {"pause", Before::GivenUnder, "Ask Bruno"},
      {"pause", Before::ClearedUnder, nullptr},
      {"complete", Before::Up, nullptr},
      {"complete", Before::GivenUnder, nullptr},
      {"fail", Before::GivenUnder, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cover) + " " + std::to_string(static_cast<int>(c.before)));
    Gameplay g(3);
    g.e.load(kCovers);
    g.pastOpening(3);
    const engine::SceneObject& panel = g.e.find("HUD/HintPanel");
    const auto shown = [&] { return panel.activeInHierarchy() && panel.localScale().x > 0.0f; };
    g.hud().GiveHint("Follow the ribbon");
    g.e.run(0.5);
    ASSERT_TRUE(shown());

    const std::string cover = c.cover;
    if (cover == "pause") g.hud().PauseGame(true);
    if (cover == "dialogue") g.e.component<DialogueTrigger>("Chat")._TriggerDialogue();
    if (cover == "cutscene") g.e.find("Film").setActive(true);
    if (cover == "complete") g.hud().LevelComplete();
    if (cover == "fail") g.hud().LevelFail();
    g.e.frame();
    EXPECT_FALSE(shown()) << "covered";
    if (c.before != Before::Up) g.hud().GiveHint("Ask Bruno");
    if (c.before == Before::ClearedUnder) g.hud().GiveHint("");
    g.e.run(0.5);
    EXPECT_FALSE(shown()) << "a hint given under the cover waits for it";

    if (cover == "pause") g.hud().ResumeGame();
    if (cover == "dialogue") DialogueManager::StoredInstance()->ContinueButton();
    // The cutscene plays out; its events stay on.
    g.e.run(1.0);
    EXPECT_EQ(shown(), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(g.hud().hintText->text, c.after);
    }
  }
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
