/*
 * Plays the splash scene on a test engine and checks when it gives way to the menu and what it
 * asks of the ads service. Menu openings are counted in the Probe journal, which outlives a single
 * test and so is cleared before each scene load. The ads service is provided before the load too,
 * and its initialization stays pending until a test completes it.
 */
#include "flow/menus/Splash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/Probe.h"
#include "support/TestAdsSdk.h"
#include "support/TestEngine.h"

using testing_support::Probe;
using testing_support::TestEngine;

namespace {

size_t menuOpenings() {
  const auto& j = Probe::journal();
  return static_cast<size_t>(std::count(j.begin(), j.end(), "menu.awake"));
}

// A splash screen whose ads service completes only when the test says so.
class SplashScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    Probe::journal().clear();
    e->provide<engine::AdsSdk>(sdk);
    ASSERT_TRUE(e->loadScene("splash", engine::LoadMode::Single));
  }
  TestEngine e{ORV_FIXTURES_DIR "/menus"};
  std::shared_ptr<engine::TestAdsSdk> sdk = std::make_shared<engine::TestAdsSdk>();
};

class SplashTiming : public SplashScreen, public ::testing::WithParamInterface<double> {};

TEST_P(SplashTiming, OpensTheMenuOnceAfterEightSecondsOfRealTime) {
  e->setTimeScale(GetParam());
  // Stops just short of eight seconds; the next 0.2 reaches 8.1. A wait in game time would never
  // end at scale 0 and would end after about 2.7 seconds at scale 3.
  e.run(7.9, 0.1);
  EXPECT_EQ(menuOpenings(), 0u);
  EXPECT_NE(e->findScene("splash"), nullptr);
  e.run(0.2, 0.1);
  EXPECT_EQ(menuOpenings(), 1u);
  EXPECT_EQ(e->findScene("splash"), nullptr) << "the menu replaces the splash";
  e.run(20, 0.5);
  EXPECT_EQ(menuOpenings(), 1u);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, SplashTiming, ::testing::Values(0.0, 1.0, 3.0));

TEST_F(SplashScreen, StartsTheAdsWithConsentAndASlowServiceOnlyLogsLate) {
  e.frame();
  EXPECT_EQ(sdk->initializeCount(), 1u);
  EXPECT_TRUE(e.logged("QRX Plugin::Initialize Called"));
  e.run(8.5, 0.1);
  EXPECT_EQ(menuOpenings(), 1u);
  EXPECT_FALSE(e.logged("Splash + Ads initialized"));

  ASSERT_TRUE(sdk->completeInit());
  e.frame();
  EXPECT_EQ(e.loggedCount("Splash + Ads initialized"), 1u);
  ASSERT_EQ(sdk->adCount(), 1u);
  EXPECT_EQ(sdk->lastAd().lastRequest().extra("npa"), "0");
}

}  // namespace
