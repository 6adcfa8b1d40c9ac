/*
 * Drives ORV::UI_Manager and checks the panels, time scale, music volume, stored settings and
 * loaded scenes that its calls leave behind. Tests of the controls and hints load only the HUD
 * scene. Pausing and leaving need the whole game from FlowEngine::start(), and the random draw
 * uses a bare component. Calls that replace the scenes are posted into a frame, so that the
 * loading panel can be read before the HUD is gone. Settings hold a count of unlocked levels and a
 * zero-based selected level, which the NextLevel table depends on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <set>

#include "FlowScene.h"
#include "engine/Random.h"
#include "engine/audio/AudioSource.h"
#include "engine/tween/Tween.h"

using flow_test::FlowEngine;

namespace {

// The HUD on its own, before its first frame (so fields can be set first).
struct Hud {
  Hud() { f.e->loadScene("OrvController", engine::LoadMode::Additive); }
  ORV::UI_Manager& hud() { return f.hud(); }
  bool active(const std::string& path) { return f.active(path); }
  FlowEngine f;
};

TEST(Hud, StartPicksTheCameraControlAndHidesTheActionButton) {
  for (bool look : {false, true}) {
    SCOPED_TRACE(look);
    Hud h;
    // The flag must be set before the first frame, because that frame is where the camera control
    // is picked. Exactly one of the track pad and the look joystick may then be active.
    h.hud().useLookJoystick = look;
    h.f.e.frame();
    EXPECT_EQ(h.active("HUD/PlayerControls/TrackPad"), !look);
    EXPECT_EQ(h.active("HUD/PlayerControls/LookJoystick"), look);
    EXPECT_FALSE(h.active("HUD/PlayerControls/ActionButton"));
  }
}

TEST(Hud, DrivingSwapsTheControlsAndWalkingBringsBackTheChosenCameraControl) {
  for (bool look : {false, true}) {
    SCOPED_TRACE(look);
    Hud h;
    h.hud().useLookJoystick = look;
    h.f.e.frame();
    // Driving hides the look joystick in both rounds, so its state after Drive(false) has to come
    // from useLookJoystick and not from what was visible before.
    h.hud().Drive(true);
    for (auto* walking : {"MoveJoystick", "LookJoystick", "RunButton"})
      EXPECT_FALSE(h.active(std::string("HUD/PlayerControls/") + walking)) << walking;
    EXPECT_TRUE(h.active("HUD/PlayerControls/CarControls"));
    h.hud().Drive(false);
    for (auto* walking : {"MoveJoystick", "RunButton"})
      EXPECT_TRUE(h.active(std::string("HUD/PlayerControls/") + walking)) << walking;
    // The look joystick only where it was chosen: no second stick beside the
    // track pad after a drive.
    EXPECT_EQ(h.active("HUD/PlayerControls/LookJoystick"), look);
    EXPECT_EQ(h.active("HUD/PlayerControls/TrackPad"), !look);
    EXPECT_FALSE(h.active("HUD/PlayerControls/CarControls"));
  }
}

TEST(Hud, HidingTheControlsAlsoLetsPressesThrough) {
  Hud h;
  h.f.e.frame();
  auto& run = h.f.e.component<engine::Button>("HUD/PlayerControls/RunButton");
  h.hud().GameplayUIState(false);
  EXPECT_EQ(h.hud().PlayerControls->alpha, 0.0f);
  // Alpha alone would not prove this: a group drawn at 0 that still took presses would pass the
  // check above and fail here.
  EXPECT_FALSE(run.press());
  h.hud().GameplayUIState(true);
  EXPECT_EQ(h.hud().PlayerControls->alpha, 1.0f);
  EXPECT_TRUE(run.press());
}

TEST(Hud, GiveHintReplacesTheTextAndRestartsEveryHintTween) {
  Hud h;
  // A second hint tween elsewhere in the game is reached too.
  h.f.e.load(R"({"objects": [{"name": "OtherHint", "components": [
      {"type": "Tween", "id": "hintOpenTween", "property": "localScale",
       "from": [0, 0, 0, 0], "to": [1, 1, 1, 0], "duration": 1.0, "easing": "linear", "autoPlay": false}]}]})");
  h.f.e.frame();
  auto& panel = h.f.e.component<engine::Tween>("HUD/HintPanel");
  auto& other = h.f.e.component<engine::Tween>("OtherHint");
  h.hud().GiveHint("Find the car");
  h.f.e.run(0.5);
  // Half a second into a one-second linear growth from 0 to 1 gives about 0.5. The tolerance
  // leaves room for time moving in whole frames.
  EXPECT_NEAR(h.f.e.find("HUD/HintPanel").localScale().x, 0.5f, 0.05f);

  // The second hint arrives while the first is still growing, so a tween that merely kept playing
  // would stay near 0.5 and fail the checks for zero below. The tags must reach the text
  // unchanged.
  h.hud().GiveHint("Drive <b>home</b>");
  EXPECT_EQ(h.hud().hintText->text, "Drive <b>home</b>");
  for (auto* t : {&panel, &other}) {
    EXPECT_TRUE(t->playing);
    EXPECT_EQ(t->elapsed, 0.0f);
  }
  // No frame has run since GiveHint, so the restart itself must put the start scale back.
  // Otherwise the new text would show at half size until the next update.
  EXPECT_EQ(h.f.e.find("HUD/HintPanel").localScale().x, 0.0f);

  // Two seconds outlast the panel's tween, so ShowLastHint is tried from the completed state. It
  // must replay the tween and leave the text alone.
  h.f.e.run(2.0);
  EXPECT_TRUE(panel.completed);
  h.hud().ShowLastHint();
  EXPECT_TRUE(panel.playing);
  EXPECT_EQ(h.hud().hintText->text, "Drive <b>home</b>");
}

TEST(Hud, PauseStopsTimeAndMusicAndResumeBringsBothBackFull) {
  FlowEngine f;
  f.start();
  auto& music = f.e.component<engine::AudioSource>("Managers/Music");
  // 0.4 differs from both the paused volume 0 and the resumed volume 1, so the last check can tell
  // a fixed full volume from a restored one.
  music.setVolume(0.4f);
  f.hud().PauseGame(true);
  EXPECT_TRUE(f.active("HUD/PausePanel"));
  EXPECT_EQ(music.volume, 0.0f);
  EXPECT_EQ(f.e->time().timeScale, 0.0);

  // Game time stands; the pause panel's own button still works.
  const double before = f.e->time().time;
  f.e.run(1.0);
  EXPECT_EQ(f.e->time().time, before);
  EXPECT_TRUE(f.e.component<engine::Button>("HUD/PausePanel/Resume").press());
  EXPECT_FALSE(f.active("HUD/PausePanel"));
  EXPECT_EQ(music.volume, 1.0f);  // not the 0.4 from before
  EXPECT_EQ(f.e->time().timeScale, 1.0);
}

// Holds the call as a member pointer, so one test body serves both ways of leaving.
struct LeaveCase {
  const char* name;
  void (ORV::UI_Manager::*leave)();
  const char* arrives;  // an object of the scene that replaces gameplay
};

class LeaveGameplay : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveGameplay, ShowsLoadingRestoresTimeAndReplacesTheScenes) {
  FlowEngine f;
  f.start();
  // Leaving starts from a paused game with time scale 0. The later check for 1.0 therefore shows
  // that the leave call undoes the pause, which would otherwise freeze the next scene.
  f.hud().PauseGame(true);
  bool loadingShown = false;
  // The posted call runs inside the next frame. The panel is read right after the leave call,
  // because once the frame ends the HUD scene has been replaced and f.hud() has nothing to return.
  f.e->post([&] {
    (f.hud().*GetParam().leave)();
    loadingShown = f.hud().loadingPanel->activeSelf();
  });
  f.e.frame();
  EXPECT_TRUE(loadingShown);
  EXPECT_EQ(f.e->time().timeScale, 1.0);
  EXPECT_NE(f.e->findObject(GetParam().arrives), nullptr);
  EXPECT_EQ(f.e->findScene("OrvController"), nullptr);
  EXPECT_EQ(f.e->findObject("Levels"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Hud, LeaveGameplay,
    ::testing::Values(LeaveCase{"Home", &ORV::UI_Manager::GoToHome, "MainMenuRoot"},
                      LeaveCase{"Restart", &ORV::UI_Manager::RestartGame, "ReloadedGameplay"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty optional stands for a missing key, which is not the same as a stored 0. In the random
// cases selectedAfter is not compared, since the level is drawn.
struct NextCase {
  const char* name;
  std::optional<int> unlocked, selected;            // stored before; none: missing
  std::optional<int> unlockedAfter, selectedAfter;  // none: still missing
  bool random;                                      // a random level instead
};

class NextLevel : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextLevel, UnlocksOnlyAfterTheNewestLevelAndReloadsGameplay) {
  const NextCase& c = GetParam();
  FlowEngine f;
  f.start();
  auto& settings = f.e->settings();
  // Cleared after start(), so nothing stored while the game came up counts as input and the keys a
  // case leaves empty are really missing.
  settings.clear();
  if (c.unlocked) settings.set("UnlockedLevels", *c.unlocked);
  if (c.selected) settings.set("SelectedLevel", *c.selected);
  bool loadingShown = false;
  f.e->post([&] {
    f.hud().NextLevel();
    loadingShown = f.hud().loadingPanel->activeSelf();
  });
  f.e.frame();

  // Asks has() first, so a missing key comes back as nullopt instead of a default number that
  // could pass for a stored one.
  auto stored = [&](const char* key) -> std::optional<int> {
    if (!settings.has(key)) return std::nullopt;
    return settings.get(key);
  };
  EXPECT_EQ(stored("UnlockedLevels"), c.unlockedAfter);
  if (c.random) {
    ASSERT_TRUE(stored("SelectedLevel"));
    EXPECT_GE(*stored("SelectedLevel"), 0);
    EXPECT_LE(*stored("SelectedLevel"), 9);
  } else {
    EXPECT_EQ(stored("SelectedLevel"), c.selectedAfter);
  }
  // Only the ordinary path shows the loading panel. The random path logs its line instead, yet
  // both reload gameplay.
  EXPECT_EQ(loadingShown, !c.random);
  EXPECT_EQ(f.e.loggedCount("PlayingRandomLevel"), c.random ? 1u : 0u);
  EXPECT_NE(f.e->findObject("ReloadedGameplay"), nullptr);
  EXPECT_EQ(f.e->time().timeScale, 1.0);
}

// The newest level has index unlocked - 1. With 3 unlocked and 2 selected, 2 + 1 equals 3, so the
// count becomes 4 and the selection 3; with 0 selected nothing changes. A missing selection counts
// as 0, so one unlocked level leads to 2 and 1. INT_MAX is there because adding 1 to it would
// overflow an int; both values must stay as they were. From 10 unlocked upwards the count stays
// and a level is drawn.
INSTANTIATE_TEST_SUITE_P(
    Hud, NextLevel,
    ::testing::Values(NextCase{"NewestLevelUnlocksTheNext", 3, 2, 4, 3, false},
                      NextCase{"ReplayedOlderLevelWritesNothing", 3, 0, 3, 0, false},
                      NextCase{"FirstLevel", 1, 0, 2, 1, false},
                      NextCase{"LastUnlockOfTen", 9, 8, 10, 9, false},
                      NextCase{"NothingStoredWritesNothing", std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, false},
                      NextCase{"SelectedMissingWithOneUnlocked", 1, std::nullopt, 2, 1, false},
                      NextCase{"LargestStoredNumberDoesNotWrap", 5, INT_MAX, 5, INT_MAX, false},
                      NextCase{"AllTenUnlockedPlaysARandomLevel", 10, 4, 10, std::nullopt, true},
                      NextCase{"MoreThanTenUnlockedPlaysARandomLevel", 15, 2, 15, std::nullopt,
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hud, RandomLevelIsASeededUniformDrawOverTheTenLevels) {
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    testing_support::TestEngine e(std::filesystem::path(ORV_FIXTURES_DIR) / "flow", {}, seed);
    // A bare HUD: the random level touches no panel.
    auto& hud = e->createObject("HUD").addComponent<ORV::UI_Manager>();
    hud.LoadRandomLevel();
    // The default -1 is outside the levels, so a key that was never written cannot pass for level
    // 0.
    const int drawn = e->settings().get("SelectedLevel", -1);
    // A second generator with the same seed predicts the draw. This holds only while the level is
    // the first number taken from the engine's generator, so another draw before it would break
    // the test.
    EXPECT_EQ(drawn, engine::Random(seed).range(0, 10)) << "seed " << seed;
    EXPECT_EQ(e->settings().values().size(), 1u);
    EXPECT_EQ(e.lines(), std::vector<std::string>{"PlayingRandomLevel"});
    seen.insert(drawn);
  }
  // The upper bound 10 is exclusive, so 0 to 9 are the possible values. A uniform draw misses a
  // given level in 200 tries with a chance of 0.9^200, below one in a billion, and fixed seeds
  // make the result repeatable.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
