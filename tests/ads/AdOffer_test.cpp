// The ads facade in scene data: the HUD's "watch an ad for a hint" offer and
// a rewarded ad shown from scene data.

#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/AdOffer.h"
#include "engine/InputScript.h"
#include "engine/tween/Tween.h"

using ads_test::managerScene;
using ORV::AdMobManager;
using ORV::AdOffer;
using testing_support::TestEngine;

namespace {

// The shipped HUD part with an ad manager beside it.
class HudAdOffer : public ::testing::Test {
 protected:
  // The service has to be in place before the ad manager's scene loads and asks for it. Completing
  // the initialisation only reports it; the closing frame runs the success step, so each test
  // starts with an initialised manager and no rewarded interstitial ready.
  void SetUp() override {
    e->provide<engine::AdsSdk>(sdk);
    e.load(R"({"objects": [{"include": "parts/Hud"}]})", "Gameplay");
    e.load(managerScene(R"(["A"])", R"(["I1"])"), "Ads");
    AdMobManager::sharedManager()->initializeAds(true, {});
    ASSERT_TRUE(sdk->completeInit());
    e.frame();
  }
  void press() {
    e->system<engine::InputScriptSystem>().setScript(
        engine::InputScript::parse("0 press HUD/PlayerControls/HintAdButton\n", "s.txt"));
    e.frame();
  }
  bool hintOpening() { return e.find("HUD/HintPanel").getComponent<engine::Tween>()->isPlaying(); }

  TestEngine e{std::filesystem::path(ORV_SOURCE_DATA_DIR) / "scenes"};
  std::shared_ptr<engine::TestAdsSdk> sdk = std::make_shared<engine::TestAdsSdk>();
};

TEST_F(HudAdOffer, NoAdReadyOpensTheNotAvailableDialogueAndStartsALoad) {
  press();
  EXPECT_TRUE(e.find("HUD/RewardNotAvailable").activeSelf());
  EXPECT_EQ(sdk->interstitialLoadCount(), 1u);
  EXPECT_FALSE(hintOpening());
}

// Each round presses twice. The first press finds nothing ready and starts a load, the second
// shows the ad that load produced. Taking the count minus one picks the newest load, so the second
// round doesn't complete the first round's load again.
TEST_F(HudAdOffer, TheRewardShowsTheHintAgainAndADismissalDoesNot) {
  for (const bool rewarded : {true, false}) {
    press();
    auto ad = sdk->completeInterstitialLoad(sdk->interstitialLoadCount() - 1);
    // The first press opened this dialogue. It is closed by hand so that finding it closed after
    // the second press proves that press found an ad.
    e.find("HUD/RewardNotAvailable").setActive(false);
    press();
    EXPECT_FALSE(e.find("HUD/RewardNotAvailable").activeSelf());
    ASSERT_EQ(ad->showCount(), 1u);
    if (rewarded) {
      EXPECT_TRUE(ad->deliverReward());
    }
    ad->deliverDidDismiss();
    EXPECT_FALSE(hintOpening()) << "paid in the next frame";
    e.frame();
    // Only the rewarded round may start the tween. The six seconds that follow keep a tween from
    // the first round from being taken for one in the second.
    EXPECT_EQ(hintOpening(), rewarded);
    e.run(6.0);  // the hint closes again
  }
}

TEST(AdOffer, ARewardedAdFromSceneDataPaysItsEventOrSaysNoneIsReady) {
  TestEngine e;
  auto sdk = std::make_shared<engine::TestAdsSdk>();
  e->provide<engine::AdsSdk>(sdk);
  e.load(managerScene(R"(["A"])", R"(["I1"])"), "Ads");
  e.load(R"({"objects": [{"name": "Offer", "components": [
    {"type": "AdOffer", "OnReward": [{"target": "Paid", "op": "SetActive", "arg": true}],
                        "OnNotAvailable": [{"target": "None", "op": "SetActive", "arg": true}]}]},
    {"name": "Paid", "active": false}, {"name": "None", "active": false}]})");
  AdMobManager::sharedManager()->initializeAds(true, {});
  ASSERT_TRUE(sdk->completeInit());
  e.frame();
  auto& offer = e.component<AdOffer>("Offer");
  sdk->lastAd().deliverLoaded();
  offer.ShowRewardedAd();
  EXPECT_FALSE(e.find("None").activeSelf());
  // The last ad is still the one on show here, because the next chain starts only in the frame
  // that pays the reward. After that frame the last ad is a new one, not yet loaded, and the
  // second offer ends in OnNotAvailable.
  sdk->lastAd().deliverReward();
  e.frame();
  EXPECT_TRUE(e.find("Paid").activeSelf());
  offer.ShowRewardedAd();  // the next chain has not loaded yet
  EXPECT_TRUE(e.find("None").activeSelf());
}

}  // namespace
