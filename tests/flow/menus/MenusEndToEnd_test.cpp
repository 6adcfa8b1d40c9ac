// A first launch through the real scene files and ads config: splash, main
// menu, level selection, gameplay.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ads/AdMobManager.h"
#include "engine/InputScript.h"
#include "engine/services/Analytics.h"
#include "engine/services/ScreenSleep.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "engine/services/UrlOpener.h"
#include "support/TestEngine.h"

using ORV::AdMobManager;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

// Reports ready on the next frame, as the built-in service does.
class ReadyAnalytics : public engine::AnalyticsSdk {
 public:
  explicit ReadyAnalytics(engine::Engine& e) : engine_(e) {}
  // Posting the answer means checkDependencies returns before done runs, so the caller cannot rely
  // on an immediate result. The callback is copied into the task because the parameter is gone by
  // then.
  void checkDependencies(CheckDone done) override {
    engine_.post([done] { done(engine::DependencyStatus::Available); });
  }
  void logEvent(const std::string& name) override { events.push_back(name); }
  std::vector<std::string> events;

 private:
  engine::Engine& engine_;
};

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(MenusEndToEnd, AFirstLaunchGoesFromTheSplashIntoTheChosenLevel) {
  TempDir dir;
  TestEngine e(ORV_SOURCE_DATA_DIR "/scenes", dir.path());
  engine::SimulatedAdNetwork::Options options;
  // With manual time the network's clock moves only through advanceTime, which ties ad loading to
  // the frame count and not to the speed of the machine.
  options.manualTime = true;
  auto network = std::make_shared<engine::SimulatedAdNetwork>(
      engine::AdNetworkConfig::fromFile(ORV_SOURCE_DATA_DIR "/ads.json"), e->log(), options);
  // The ad and analytics services are provided before Splash is loaded, because the ads already
  // start on that screen.
  e->provide<engine::AdsSdk>(network);
  auto analytics = std::make_shared<ReadyAnalytics>(*e);
  e->provide<engine::AnalyticsSdk>(analytics);
  e->system<engine::InputScriptSystem>().setScript(
      engine::InputScript::load(ORV_SOURCE_DATA_DIR "/input/menus_to_gameplay.txt"));

  ASSERT_TRUE(e->loadScene("Splash", engine::LoadMode::Single));
  const double dt = 1.0 / 60.0;
  // 14 * 60 frames at 1/60 s make 14 seconds of game time, which must be enough for the whole
  // script.
  for (int frame = 0; frame < 14 * 60; ++frame) {
    // The network's clock follows the frames, as in a run of the game.
    network->advanceTime(dt);
    // Lets the network finish what the new time set off before the frame runs, so results arrive
    // in the same frame on every run.
    ASSERT_TRUE(network->waitIdle());
    e.frame(dt);
  }

  EXPECT_NE(e->findScene("Gameplay"), nullptr);
  for (const char* gone : {"Splash", "MainMenu", "LevelSelection"})
    EXPECT_EQ(e->findScene(gone), nullptr) << gone;
  // The default -1 separates a stored choice of level 0 from no choice at all.
  EXPECT_EQ(e->settings().get("SelectedLevel", -1), 0);
  EXPECT_EQ(e->settings().get("UnlockedLevels"), 1);
  EXPECT_EQ(e->settings().get("TotalLevels"), 10);
  EXPECT_EQ(e.loggedCount("Level Prefs Initialized!"), 1u);

  // The ads started at the splash and walked their ids to the one that fills.
  EXPECT_EQ(e.loggedCount("Splash + Ads initialized"), 1u);
  AdMobManager* ads = AdMobManager::sharedManager();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->IsInitialized());
  // The index starts at 0, so 1 means that the first id gave no ad and the second one did.
  EXPECT_EQ(ads->snapshot().rewardedIndex, 1);
  EXPECT_TRUE(ads->isRewardedAdAvailable());
  // Stays null if no system is called ads, and the comparison with true below then fails.
  nlohmann::json adsState;
  for (auto* system : e->systems())
    if (std::string(system->name()) == "ads") adsState = system->state();
  EXPECT_EQ(adsState["isInitialized"], true) << "the state dump shows the ads";
  EXPECT_EQ(e->system<engine::ScreenSleep>().sleepTimeout(), engine::ScreenSleep::kNeverSleep);

  // The menu's store link was recorded, the locked level refused, and the
  // choice reported.
  const auto& urls = e->system<engine::UrlOpenerSystem>().requests();
  ASSERT_EQ(urls.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 is a prefix test.
  EXPECT_EQ(urls[0].url.rfind("market://", 0), 0u);
  EXPECT_TRUE(e.logged("press Canvas/Levels/Level2: ignored"));
  EXPECT_TRUE(has(analytics->events, "Level_clicked_mode_1_0"));
  EXPECT_TRUE(has(analytics->events, "UserIsPlaying_LevelNo_Mode_1_0"));
  // Guards the other checks: a script still waiting for a step would mean the run was too short to
  // have shown the whole path.
  EXPECT_TRUE(e->system<engine::InputScriptSystem>().finished());
}

// Runs the real first scene with the game's ads config and an input script
// from data/input, the network's clock following the frames as in a run.
class MenusRun {
 public:
  explicit MenusRun(const std::string& script) : e(ORV_SOURCE_DATA_DIR "/scenes", dir.path()) {
    engine::SimulatedAdNetwork::Options options;
    options.manualTime = true;
    network = std::make_shared<engine::SimulatedAdNetwork>(
        engine::AdNetworkConfig::fromFile(ORV_SOURCE_DATA_DIR "/ads.json"), e->log(), options);
    e->provide<engine::AdsSdk>(network);
    analytics = std::make_shared<ReadyAnalytics>(*e);
    e->provide<engine::AnalyticsSdk>(analytics);
    e->system<engine::InputScriptSystem>().setScript(
        engine::InputScript::load(ORV_SOURCE_DATA_DIR "/input/" + script));
    loaded = e->loadScene("Splash", engine::LoadMode::Single);
  }
  void run(double seconds) {
    const double dt = 1.0 / 60.0;
    // Adding 0.5 rounds to the nearest frame. 13.9 * 60 may come out just under 834 in floating
    // point, and plain truncation would then lose a frame.
    for (int frame = 0; frame < static_cast<int>(seconds * 60 + 0.5); ++frame) {
      network->advanceTime(dt);
      ASSERT_TRUE(network->waitIdle());
      e.frame(dt);
    }
  }
  // Compares whole event names, so a longer name with the same beginning is not counted.
  size_t count(const std::string& event) const {
    return static_cast<size_t>(
        std::count(analytics->events.begin(), analytics->events.end(), event));
  }

  // Must stay ahead of the engine, which receives its path in the constructor's initialiser list.
  TempDir dir;
  TestEngine e;
  std::shared_ptr<engine::SimulatedAdNetwork> network;
  std::shared_ptr<ReadyAnalytics> analytics;
  // Kept for the test to assert on, because the ASSERT macros return from the function and cannot
  // be used in a constructor.
  bool loaded = false;
};

TEST(MenusEndToEnd, AWatchedRewardedAdCompletesTheLevelOnce) {
  MenusRun r("ads_rewarded_skip.txt");
  ASSERT_TRUE(r.loaded);
  r.run(13.9);
  EXPECT_FALSE(r.e.find("HUD/CompletePanel").activeSelf());
  // Runs add up: this continues from 13.9 to 19.9 seconds, and the reward must arrive in between.
  r.run(6);
  EXPECT_TRUE(r.e.find("HUD/CompletePanel").activeSelf());
  EXPECT_EQ(r.count("Level_completed_mode_1_0"), 1u);
  // Panel, event and reward line are checked separately, so a reward paid twice shows up even
  // though the panel would look the same.
  EXPECT_EQ(r.e.loggedCount("QRX Plugin:: AdMobManager:: Giving Reward"), 1u);
}

TEST(MenusEndToEnd, AnAdClosedEarlyPaysNothingAndALaterOneDoes) {
  MenusRun r("ads_closed_early.txt");
  ASSERT_TRUE(r.loaded);
  r.run(19.9);
  EXPECT_FALSE(r.e.find("HUD/CompletePanel").activeSelf());
  EXPECT_EQ(r.count("Level_completed_mode_1_0"), 0u);
  // Shows that an ad really was opened and closed by now. Without this line, the missing reward
  // could simply mean that no ad had run.
  EXPECT_TRUE(r.e.logged("QRX Plugin:: AdMobManager:: HandleRewardedAdClosed event received"));
  // Four more seconds, up to 23.9, take in the later ad. The count of 1 also shows that the early
  // close added no completion afterwards.
  r.run(4);
  EXPECT_TRUE(r.e.find("HUD/CompletePanel").activeSelf());
  EXPECT_EQ(r.count("Level_completed_mode_1_0"), 1u);
}

}  // namespace
