#include <gtest/gtest.h>

#include "FlowScene.h"
#include "engine/audio/AudioSource.h"

using flow_test::FlowEngine;
using flow_test::GameplayOptions;

namespace {

TEST(Bootstrap, OverlayCoversTheOneSecondWaitAndGoesWithTheLevelStart) {
  FlowEngine f;
  f.e->settings().set("SelectedLevel", 3);
  f.load();
  // At once: overlay up, environment on, the player scene on its way.
  EXPECT_TRUE(f.active("Loading"));
  EXPECT_TRUE(f.active("Environment"));
  EXPECT_EQ(f.e->findScene("OrvController"), nullptr);
  f.e.frame();
  EXPECT_NE(f.e->findScene("OrvController"), nullptr);

  // Frame by frame: the overlay stays up with no level until the wait ends,
  // and the frame that starts the level takes it down.
  int frames = 1;
  while (f.active("Loading") && frames < 120) {
    EXPECT_TRUE(f.activeLevels().empty()) << "at " << f.e->time().time << " s";
    EXPECT_FALSE(f.analytics->events().size()) << "at " << f.e->time().time << " s";
    f.e.frame();
    ++frames;
  }
  EXPECT_FALSE(f.active("Loading"));
  EXPECT_EQ(f.activeLevels(), std::vector<std::string>{"Level3"});
  EXPECT_NEAR(f.e->time().time, 1.0, 1.0 / 60 + 1e-6);
  EXPECT_GE(f.e->time().time + 1e-9, 1.0);
  EXPECT_EQ(f.analytics->events(), std::vector<std::string>{"UserIsPlaying_LevelNo_Mode_1_3"});
}

TEST(Bootstrap, WaitsInGameTime) {
  FlowEngine f;
  f.load();
  f.e->setTimeScale(0.5);
  f.e.run(1.5);  // 0.75 s of game time
  EXPECT_TRUE(f.active("Loading"));
  f.e.run(0.6);
  EXPECT_FALSE(f.active("Loading"));
  EXPECT_EQ(f.activeLevels(), std::vector<std::string>{"Level0"});
}

struct BgmCase {
  const char* name;
  bool testing;
  bool bgm;
  bool bgmSource;
  float volumeAtStart;  // -1: no source to look at
  size_t errors;        // error lines about the music object
};

class BgmRule : public ::testing::TestWithParam<BgmCase> {};

TEST_P(BgmRule, MenuMusicIsSilencedOnlyOutsideTesting) {
  const BgmCase& c = GetParam();
  FlowEngine f;
  GameplayOptions o;
  o.testing = c.testing;
  o.bgm = c.bgm;
  o.bgmSource = c.bgmSource;
  f.start(o);
  if (c.volumeAtStart >= 0) {
    EXPECT_FLOAT_EQ(f.e.component<engine::AudioSource>("BGM").volume, c.volumeAtStart);
  }
  EXPECT_EQ(f.e.loggedCount("\"BGM\""), c.errors);
  // The level starts whatever the music rule met.
  EXPECT_EQ(f.activeLevels(), std::vector<std::string>{"Level0"});
  EXPECT_FALSE(f.active("Loading"));
}

INSTANTIATE_TEST_SUITE_P(
    Bootstrap, BgmRule,
    ::testing::Values(BgmCase{"TestingLeavesTheMusic", true, true, true, 0.8f, 0},
                      BgmCase{"PlaySilencesTheMusic", false, true, true, 0.0f, 0},
                      BgmCase{"TestingNeedsNoMusicObject", true, false, false, -1, 0},
                      BgmCase{"NoMusicObjectIsReportedOnce", false, false, false, -1, 1},
                      BgmCase{"MusicObjectWithoutSourceIsReportedOnce", false, true, false, -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(Bootstrap, AMissingPlayerSceneIsNamedAndTheOverlayGoes) {
  testing_support::TempDir scenes;  // no OrvController.json in it
  testing_support::TestEngine e(scenes.path());
  e.load(R"({"objects": [
    {"name": "Boot", "components": [{"type": "LoadOrvController", "Enviornment": "Env", "loading": "Loading"}]},
    {"name": "Env", "active": false}, {"name": "Loading", "active": false}]})",
         "Gameplay");
  e.run(1.2);
  EXPECT_FALSE(e.find("Loading").activeSelf());
  EXPECT_TRUE(e.logged("the player scene \"OrvController\" did not load")) << e.lines().back();
  EXPECT_EQ(e.loggedCount("missing reference"), 0u);
}

}  // namespace
