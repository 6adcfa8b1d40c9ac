/*
 * Follows the skip-level reward from the game manager's call through the ads facade and the ad
 * manager to the completed level. The test delivers the ad's events by hand; the reward and the
 * release of the held game take effect in the frame after them, so the checks stand on both sides
 * of that frame. A probe counts completions, and the panel shows whether the level ended. Tests
 * that need an ad must initialise first, which starts the first load.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ads/AdsFixture.h"
#include "ads/QRXAdsManager.h"
#include "player/GameManager.h"
#include "support/Probe.h"

using ads_test::adLines;
using ads_test::F;
using ads_test::M;
using ORV::QRXAdsManager;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

class AdsRewardedSkip : public ::testing::Test {
 protected:
  void SetUp() override {
    e->provide<engine::AdsSdk>(sdk);
    ASSERT_TRUE(e->loadScene("skip_level", engine::LoadMode::Single));
    e.frame();
    game = ORV::GameManager::Instance();
    ASSERT_NE(game, nullptr);
  }
  void initialise() {
    QRXAdsManager::InitializeAds(true, {});
    ASSERT_TRUE(sdk->completeInit());
    e.frame();
  }
  int completions() { return e.component<Probe>("Completed").count; }
  bool panelOpen() { return e.find("HUD/Complete").activeSelf(); }

  TestEngine e{ORV_FIXTURES_DIR "/menus"};
  std::shared_ptr<engine::TestAdsSdk> sdk = std::make_shared<engine::TestAdsSdk>();
  ORV::GameManager* game = nullptr;
};

// The facade's way out runs, but for the player nothing changes: no panel opens, and the early
// press doesn't leave a load behind.
TEST_F(AdsRewardedSkip, BeforeInitialisationNothingHappensAndNoLoadStarts) {
  e->log().clearCapture();
  game->RewardedSkipLevel();
  e.frames(3);
  EXPECT_EQ(adLines(e),
            (std::vector<std::string>{F("RewardedAd Called"),
                                      M("RewaredAvailable! AdMob is Not Initialized yet.")}));
  EXPECT_EQ(sdk->adCount(), 0u);
  EXPECT_FALSE(panelOpen());
}

// The initialisation has already started the load for ad 0. Both counts stay at 1: a second ad
// would mean a second chain, a second load on ad 0 a restart of the one under way.
TEST_F(AdsRewardedSkip, PressedTwiceDuringALoadLeavesTheChainAlone) {
  initialise();
  ASSERT_EQ(sdk->adCount(), 1u);
  e->log().clearCapture();
  game->RewardedSkipLevel();
  game->RewardedSkipLevel();
  e.frame();
  EXPECT_EQ(adLines(e), (std::vector<std::string>{F("RewardedAd Called"), F("RewardedAd Called")}));
  EXPECT_EQ(sdk->adCount(), 1u);
  EXPECT_EQ(sdk->ad(0).loadCount(), 1u);
  EXPECT_FALSE(panelOpen());
}

TEST_F(AdsRewardedSkip, AWatchedAdCompletesTheLevelOnceInTheNextFrame) {
  initialise();
  sdk->ad(0).deliverLoaded();
  game->RewardedSkipLevel();
  ASSERT_EQ(sdk->ad(0).showCount(), 1u);
  // The game stands still under the ad.
  EXPECT_TRUE(e->heldBy("ad"));
  // Frames go on while the ad holds the game, but they add no game time, so the two readings are
  // exactly equal.
  const double shownAt = e->time().time;
  e.frames(3);
  EXPECT_EQ(e->time().time, shownAt);
  sdk->ad(0).deliverOpening();
  sdk->ad(0).deliverReward();
  sdk->ad(0).deliverClosed();
  // All of the ad's events are in, yet nothing has been paid: the level completes in the frame and
  // not inside the service's calls.
  EXPECT_FALSE(panelOpen());
  EXPECT_EQ(completions(), 0);

  e.frame();
  EXPECT_TRUE(panelOpen());
  EXPECT_EQ(completions(), 1);
  EXPECT_FALSE(e->held()) << "let go once the level is complete";
  ASSERT_EQ(sdk->adCount(), 2u) << "the next chain starts in the same frame";
  EXPECT_EQ(sdk->lastAd().adUnitId(), "skip-a");

  // More frames would bring out a second completion, for instance if the close were counted as
  // well as the reward.
  e.frames(5);
  EXPECT_EQ(completions(), 1);
}

// Closed early or failed to show: no skip, and the game goes on where it was.
TEST_F(AdsRewardedSkip, AnAdThatEndsWithoutARewardLetsTheGameGoOn) {
  // Both endings run in one engine, one after the other. The ad of the second round is no longer
  // ad 0, hence the last ad instead of a fixed index.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failed to show" : "closed early");
    initialise();
    sdk->lastAd().deliverLoaded();
    game->RewardedSkipLevel();
    ASSERT_TRUE(e->heldBy("ad"));
    if (fails) {
      sdk->lastAd().deliverFailedToShow("no window");
    } else {
      sdk->lastAd().deliverOpening();
      sdk->lastAd().deliverClosed();
    }
    // The hold also ends in the frame, not in the event. It must end without a reward too, or the
    // game would stay frozen after the ad.
    e.frame();
    EXPECT_FALSE(e->held());
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(completions(), 0);
  }
}

TEST_F(AdsRewardedSkip, ARewardForAGameManagerThatIsGoneSkipsNothing) {
  initialise();
  sdk->ad(0).deliverLoaded();
  game->RewardedSkipLevel();
  // The order matters: the reward is already waiting when the game manager's object is destroyed,
  // and its payment falls due only in the next frame. The ad manager still logs the payment, but
  // the callback must find its target gone and leave the level alone.
  sdk->ad(0).deliverReward();
  e->destroy(e.find("Managers"));
  e.frame();
  EXPECT_TRUE(e.logged(M("Giving Reward")));
  EXPECT_EQ(completions(), 0);
  EXPECT_FALSE(panelOpen());
}

}  // namespace
