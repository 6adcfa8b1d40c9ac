/*
 * Checks the static ad calls that game code uses: what they log, how they pass requests to the ad
 * manager in the loaded scene, and when they call the caller's way out instead. In the fixture's
 * tests the test itself plays the ads service and steps the frames, which separates effects inside
 * a call from those that wait for the next frame. The last test loads a scene without a manager.
 * The consent flag is static and outlives a test, so its value must not be taken for granted at
 * the start of one.
 */
#include "ads/QRXAdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AdsFixture.h"

using ads_test::adLines;
using ads_test::AdsFixture;
using ads_test::F;
using ads_test::M;
using ads_test::RecordingHandler;
using ORV::QRXAdsManager;
using testing_support::TestEngine;

namespace {

using AdsFacade = AdsFixture;

TEST_F(AdsFacade, InitializeAdsLogsAroundTheRequestAndCallsBackAfterTheSuccessStep) {
  // Set to the opposite of the value passed below, so that finding it true afterwards can only
  // come from this call.
  QRXAdsManager::m_consent = false;
  e->log().clearCapture();
  QRXAdsManager::InitializeAds(true, [&] { e->log().info("callback ran"); });
  EXPECT_TRUE(QRXAdsManager::m_consent);
  EXPECT_EQ(adLines(e),
            (std::vector<std::string>{F("Initialize Calling"), M("InitializationCalling"),
                                      F("Initialize Called")}));
  sdk->completeInit();
  e.frame();
  const auto lines = e.lines();
  // A line that is missing gets the index past the end. That makes a comparison fail when the
  // missing line should have come first, but not when it should have come last, so the callback's
  // line is counted as well.
  auto at = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) - lines.begin();
  };
  EXPECT_LT(at(F("Initialize Called")), at(M("Initialization Successful")));
  EXPECT_LT(at(M("Initialization Successful")), at("callback ran"));
  EXPECT_EQ(e.loggedCount("callback ran"), 1u);
}

// The reward callback fails the test if it runs. The way out runs before the call returns, with no
// frame needed, and no ad is created, because nothing may load ahead of the initialisation.
TEST_F(AdsFacade, ShowRewardedAdBeforeInitialisationTakesTheWayOut) {
  int noVideo = 0;
  e->log().clearCapture();
  QRXAdsManager::ShowRewardedAd([] { FAIL(); }, [&] { ++noVideo; });
  EXPECT_EQ(noVideo, 1) << "inside the call";
  EXPECT_EQ(adLines(e),
            (std::vector<std::string>{F("RewardedAd Called"),
                                      M("RewaredAvailable! AdMob is Not Initialized yet.")}));
  EXPECT_EQ(sdk->adCount(), 0u);
}

TEST_F(AdsFacade, ShowRewardedAdWithNothingReadyStartsALoadAndMayHaveNoWayOut) {
  initialise();
  // Each failure moves on to the next id inside the call, so the last ad is a different one every
  // time: A, then B, then C. After C the chain has ended and nothing is loading.
  sdk->lastAd().deliverFailedToLoad("No fill");
  sdk->lastAd().deliverFailedToLoad("No fill");
  sdk->lastAd().deliverFailedToLoad("No fill");
  const size_t ads = sdk->adCount();
  int noVideo = 0;
  QRXAdsManager::ShowRewardedAd([] { FAIL(); }, [&] { ++noVideo; });
  EXPECT_EQ(noVideo, 1);
  EXPECT_EQ(sdk->adCount(), ads + 1) << "a new chain for a later attempt";
  // The way out may be null. The ad count stays at 4, as the chain started by the first attempt is
  // still loading and a second attempt must not start another beside it.
  EXPECT_NO_THROW(QRXAdsManager::ShowRewardedAd([] { FAIL(); }, nullptr));
  EXPECT_EQ(sdk->adCount(), ads + 1);
}

TEST_F(AdsFacade, ShowRewardedAdWithAReadyAdShowsItAndAnUnsetCallbackPaysNothing) {
  engine::TestRewardedAd& ad = ready();
  QRXAdsManager::ShowRewardedAd(nullptr, [] { FAIL() << "an ad was ready"; });
  EXPECT_EQ(ad.showCount(), 1u);
  // With no callback set, the reward still takes its normal course in the next frame: it is
  // logged, and the next chain creates the second ad.
  ad.deliverReward();
  e.frame();
  EXPECT_TRUE(e.logged(M("Giving Reward")));
  EXPECT_EQ(sdk->adCount(), 2u);
}

TEST_F(AdsFacade, RewardedInterstitialsGoThroughTheManager) {
  RecordingHandler handler;
  EXPECT_FALSE(QRXAdsManager::isRewardedInterAdAvailable());
  initialise();
  e->log().clearCapture();
  // Nothing is ready at this first attempt, so the handler hears nothing from it. Its only call
  // comes from the second attempt, once load 0 has completed.
  QRXAdsManager::ShowRewardedInterstitial(&handler);
  EXPECT_EQ(adLines(e), std::vector<std::string>{F("RewardedInterstitialAd Called")});

  EXPECT_FALSE(QRXAdsManager::isRewardedInterAdAvailable());
  auto ad = sdk->completeInterstitialLoad(0);
  EXPECT_TRUE(QRXAdsManager::isRewardedInterAdAvailable());
  QRXAdsManager::ShowRewardedInterstitial(&handler);
  ad->deliverReward();
  // The dismissal follows a reward, so it must not be reported as one before the grant. The
  // handler gets a single call, and gets it in the frame.
  ad->deliverDidDismiss();
  e.frame();
  EXPECT_EQ(handler.calls, std::vector<std::string>{"granted"});
}

TEST(AdsFacadeWithoutManager, EveryOperationSaysSoOnceAndTakesItsWayOut) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Menu"}]})");
  const std::string missing = F("No AdMobManager in the loaded scenes; ads are not available.");
  RecordingHandler handler;
  int noVideo = 0;

  // Without a manager the callback is dropped, not called, because no initialisation took place
  // that it could report.
  QRXAdsManager::InitializeAds(false, [] { FAIL(); });
  EXPECT_EQ(adLines(e), (std::vector<std::string>{F("Initialize Calling"), missing}));
  EXPECT_FALSE(QRXAdsManager::m_consent);

  e->log().clearCapture();
  QRXAdsManager::ShowRewardedAd([] { FAIL(); }, [&] { ++noVideo; });
  EXPECT_EQ(noVideo, 1);
  EXPECT_EQ(adLines(e), (std::vector<std::string>{F("RewardedAd Called"), missing}));

  e->log().clearCapture();
  EXPECT_FALSE(QRXAdsManager::isRewardedInterAdAvailable());
  // The query before this logs just the missing manager, as it has no line of its own; the show
  // logs its own line and then the same message. That makes three lines. There is no way out to
  // call here, so the handler stays silent even after further frames.
  QRXAdsManager::ShowRewardedInterstitial(&handler);
  EXPECT_EQ(adLines(e),
            (std::vector<std::string>{missing, F("RewardedInterstitialAd Called"), missing}));
  e.frames(2);
  EXPECT_TRUE(handler.calls.empty());
}

}  // namespace
