/*
 * Checks the main menu's music, its store links and its way to level selection. The music object
 * outlives scene changes, so the tests reopen the menu and expect the same object at the menu
 * volume. Links are followed through the engine's URL system, first with nothing provided to
 * launch them and then with a recording opener. Their addresses come from the build settings file,
 * and a bad file has to stop them both.
 */
#include "flow/menus/MainMenuManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/services/BuildSettings.h"
#include "engine/services/UrlOpener.h"
#include "engine/ui/Button.h"
#include "support/TestEngine.h"

using ORV::MainMenuManager;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

// Takes the links it is handed.
class RecordingOpener : public engine::UrlOpener {
 public:
  // Returning true reports a successful launch, so the error string can stay untouched.
  bool launch(const std::string& url, std::string&) override {
    urls.push_back(url);
    return true;
  }
  std::vector<std::string> urls;
};

class MainMenuScreen : public ::testing::Test {
 protected:
  void open(const char* scene = "MainMenu") {
    ASSERT_TRUE(e->loadScene(scene, engine::LoadMode::Single));
    e.frame();
  }
  MainMenuManager& menu() { return e.component<MainMenuManager>("MainMenu"); }
  TestEngine e{ORV_SOURCE_DATA_DIR "/scenes"};
};

TEST_F(MainMenuScreen, EveryOpeningRaisesTheOneMusicToTheMenuVolume) {
  open();
  auto bgm = e->findAllWithTag("BGM");
  ASSERT_EQ(bgm.size(), 1u);
  auto* music = bgm[0]->getComponent<engine::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_FLOAT_EQ(music->volume, 0.25f);
  // Single loads do not clear the persistent scene. That keeps the music pointer usable through
  // the rounds below.
  EXPECT_EQ(bgm[0]->scene(), &e->persistentScene());

  // Two rounds show that the return works repeatedly: the volume comes back from 0 each time, and
  // no further music object builds up.
  for (int round = 0; round < 2; ++round) {
    music->setVolume(0.0f);  // as gameplay leaves it
    open("LevelSelection");
    open();
    EXPECT_FLOAT_EQ(music->volume, 0.25f) << "round " << round;
    EXPECT_EQ(e->findAllWithTag("BGM").size(), 1u) << "the menu's copy removed itself";
    // Counting one object is not enough, since the new copy could have replaced the old. The
    // survivor must be the one from the first opening.
    EXPECT_EQ(e->findAllWithTag("BGM")[0], bgm[0]);
  }
}

TEST(MainMenuMusic, WithoutMusicTheMenuStillWorks) {
  TestEngine e(ORV_SOURCE_DATA_DIR "/scenes");
  // The object has the tag but no AudioSource, so the lookup succeeds while there is no volume to
  // set.
  e.load(
      R"({"objects": [{"name": "BGM", "tag": "BGM"}, {"name": "Menu", "components": [{"type": "MainMenuManager"}]}]})");
  e.frame();
  e.component<MainMenuManager>("Menu").LoadSelection();
  e.frame();
  EXPECT_NE(e->findScene("LevelSelection"), nullptr);
}

TEST_F(MainMenuScreen, TheButtonsOpenLevelSelectionAndTheTwoStorePages) {
  open();
  const engine::BuildSettings* build = engine::BuildSettings::of(*e);
  ASSERT_NE(build, nullptr);
  // The two addresses must differ, or swapped buttons would pass the comparisons below.
  EXPECT_NE(build->gameStoreUrl, build->developerStoreUrl);

  auto& rate = e.component<engine::Button>("Canvas/Buttons/RateUs");
  auto& more = e.component<engine::Button>("Canvas/Buttons/MoreApps");
  ASSERT_TRUE(rate.press());
  ASSERT_TRUE(more.press());
  e.frame();
  const auto& requests = e->system<engine::UrlOpenerSystem>().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].url, build->gameStoreUrl);
  EXPECT_EQ(requests[1].url, build->developerStoreUrl);
  EXPECT_EQ(requests[0].outcome, "recorded") << "a headless run launches nothing";
  EXPECT_NE(e->findScene("MainMenu"), nullptr) << "the menu stays as it was";

  // With an opener provided, the links must reach it in call order. The menu methods are called
  // directly this time, without the buttons.
  auto opener = std::make_shared<RecordingOpener>();
  e->provide<engine::UrlOpener>(opener);
  menu().RateUs();
  menu().MoreApps();
  EXPECT_EQ(opener->urls,
            (std::vector<std::string>{build->gameStoreUrl, build->developerStoreUrl}));

  ASSERT_TRUE(e.component<engine::Button>("Canvas/Buttons/Play").press());
  e.frame();
  EXPECT_EQ(e->findScene("MainMenu"), nullptr);
  EXPECT_NE(e->findScene("LevelSelection"), nullptr);
}

TEST(MainMenuLinks, ABrokenBuildSettingsFileIsReportedAndNothingOpens) {
  TempDir dir;
  // The settings file belongs one level above the scenes directory that the engine is given, as in
  // the real data layout.
  std::filesystem::create_directories(dir.path() / "scenes");
  // Only the first link has a refused scheme. The second is well formed, yet it must not open
  // either, because one bad entry rejects the whole file.
  std::ofstream(dir.path() / "build_settings.json") << R"({"game_store_url": "file:///etc/passwd",
    "developer_store_url": "https://example.test/dev", "first_scene": "Splash"})";
  TestEngine e(dir.path() / "scenes");
  e.load(R"({"objects": [{"name": "Menu", "components": [{"type": "MainMenuManager"}]}]})");
  auto& menu = e.component<MainMenuManager>("Menu");
  menu.RateUs();
  menu.MoreApps();
  // Two calls give two reports, so the second link does not fail silently after the first.
  EXPECT_EQ(e.loggedCount("build settings: "), 2u);
  EXPECT_TRUE(e.logged("game_store_url: only http, https and market links are opened"));
  EXPECT_TRUE(e->system<engine::UrlOpenerSystem>().requests().empty());
}

}  // namespace
