#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdMobManager.h"
#include "support/TestAdsSdk.h"
#include "support/TestEngine.h"

namespace ads_test {

inline std::string M(const std::string& msg) {
  return "QRX Plugin:: AdMobManager:: " + msg;
}
inline std::string F(const std::string& msg) {
  return "QRX Plugin::" + msg;
}

// The ad lines of the log (facade and manager), in order.
inline std::vector<std::string> adLines(const testing_support::TestEngine& e) {
  std::vector<std::string> out;
  for (auto& line : e.lines())
    if (line.rfind("QRX Plugin::", 0) == 0) out.push_back(line);
  return out;
}

inline std::string managerScene(const std::string& rewarded, const std::string& interstitial,
                                bool interRequired = false) {
  return R"({"objects": [{"name": "Ads", "components": [{"type": "AdMobManager", "rewardedID": )" +
         rewarded + R"(, "rewardedInterstitialID": )" + interstitial +
         R"(, "isRewardedInterRequired": )" + (interRequired ? "true" : "false") + "}]}]}";
}

// An engine with the hand-driven ads service and one ad manager with the
// rewarded ids A, B, C and the rewarded-interstitial ids I1, I2.
class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    e->provide<engine::AdsSdk>(sdk);
    e.load(managerScene(R"(["A", "B", "C"])", R"(["I1", "I2"])", interRequired()));
    manager = ORV::AdMobManager::sharedManager();
    ASSERT_NE(manager, nullptr);
  }
  virtual bool interRequired() const { return false; }

  // Initialises and lets the success step run.
  void initialise(bool consent = true) {
    manager->initializeAds(consent, {});
    ASSERT_TRUE(sdk->completeInit());
    e.frame();
    ASSERT_TRUE(manager->IsInitialized());
  }
  // Initialises and brings the first rewarded ad (id A) to ready.
  engine::TestRewardedAd& ready() {
    initialise();
    engine::TestRewardedAd& ad = sdk->lastAd();
    ad.deliverLoaded();
    return ad;
  }

  testing_support::TestEngine e;
  std::shared_ptr<engine::TestAdsSdk> sdk = std::make_shared<engine::TestAdsSdk>();
  ORV::AdMobManager* manager = nullptr;
};

// Records the outcome calls it gets.
class RecordingHandler : public ORV::IRewardedInterstitialHandler {
 public:
  explicit RecordingHandler(std::vector<std::string>* journal = nullptr) : journal_(journal) {}
  void onRewardGranted() override { note("granted"); }
  void onRewardAdDismissedBeforeGrant() override { note("dismissed"); }
  std::vector<std::string> calls;

 private:
  void note(const char* what) {
    calls.push_back(what);
    if (journal_) journal_->push_back(std::string("interstitial ") + what);
  }
  std::vector<std::string>* journal_;
};

}  // namespace ads_test
