/*
 * Drives the ad manager against a scripted ads SDK and checks what it logs, loads and pays. Tests
 * first initialise the manager, deliver the SDK's completion and run a frame, then deliver load,
 * show, reward and close events by hand. SDK events are logged at once and can move a load chain
 * on to its next id, while game callbacks wait for the next frame, so the order of deliveries and
 * frame calls matters. Log lines, SDK counters and the manager's snapshot together show which step
 * ran and when.
 */
#include "ads/AdMobManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "ads/AdsFixture.h"
#include "engine/services/ScreenSleep.h"

using ads_test::adLines;
using ads_test::AdsFixture;
using ads_test::F;
using ads_test::M;
using ads_test::managerScene;
using ads_test::RecordingHandler;
using ORV::AdMobManager;
using testing_support::TestEngine;

namespace {

// ---- set-up, instance and initialisation -----------------------------------

TEST(AdsManagerInstance, NoneInTheScenesMeansNoneAndNothingCreated) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Menu"}]})");
  EXPECT_EQ(AdMobManager::sharedManager(), nullptr);
  size_t objects = 0;
  // Counted after the lookup, so an object created by sharedManager() itself would show up here as
  // a second one.
  e->forEachObject([&](engine::SceneObject&) { ++objects; });
  EXPECT_EQ(objects, 1u);
}

TEST(AdsManagerInstance, TheFirstSurvivesLoadsAndASecondInALaterSceneRemovesItself) {
  // The two strings are joined as adjacent literals, so ORV_FIXTURES_DIR has to expand to a string
  // literal, not to a variable.
  TestEngine e(ORV_FIXTURES_DIR "/menus");
  ASSERT_TRUE(e->loadScene("ads_first", engine::LoadMode::Single));
  AdMobManager* first = AdMobManager::sharedManager();
  ASSERT_NE(first, nullptr);
  // Living in the persistent scene is what keeps this instance alive when the later Single load
  // replaces the ordinary scenes.
  EXPECT_EQ(first->object().scene(), &e->persistentScene());
  EXPECT_EQ(e->system<engine::ScreenSleep>().sleepTimeout(), engine::ScreenSleep::kNeverSleep);

  // From inside a frame, as the game's own loads are.
  e->post([&] { e->loadScene("ads_second", engine::LoadMode::Single); });
  // The posted load needs a frame to run in, and the copy's removal must also have taken effect
  // before the lookups below.
  e.frames(2);
  EXPECT_NE(e->findScene("ads_second"), nullptr);
  EXPECT_EQ(AdMobManager::sharedManager(), first);
  EXPECT_EQ(e->findObject("SecondAds"), nullptr) << "the copy destroys its own object";
  EXPECT_NE(e->findObject("Keep"), nullptr) << "and nothing else of its scene";
  EXPECT_EQ(e->findObjectsOfType<AdMobManager>().size(), 1u);
}

TEST_F(AdsFixture, AdsManagerInitialisationCompletesInTheNextFrameThenCallsBack) {
  std::vector<std::string> journal;
  // Log lines and the callback write to the same journal, so a single comparison fixes their
  // order: calling, successful, then callback.
  e->log().addSink([&](engine::LogLevel, const std::string& line) { journal.push_back(line); });
  manager->initializeAds(true, [&] { journal.push_back("callback"); });
  EXPECT_EQ(sdk->initializeCount(), 1u);
  EXPECT_FALSE(manager->IsInitialized());
  // The status reports false, yet the success line is expected below: the arrival of the
  // completion counts, not the content of its status.
  ASSERT_TRUE(sdk->completeInit(engine::InitStatus{false, "whatever the status says"}));
  EXPECT_FALSE(manager->IsInitialized()) << "the game hears of it in its own frame";
  e.frame();
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_EQ(journal, (std::vector<std::string>{M("InitializationCalling"),
                                               M("Initialization Successful"), "callback"}));
  // The success step started a rewarded chain at the first id, and no
  // rewarded interstitial since none is required.
  EXPECT_EQ(sdk->adUnitIds(), std::vector<std::string>{"A"});
  // A single load on a single ad shows that creating the ad and requesting its content happen
  // together, once per chain link.
  EXPECT_EQ(sdk->lastAd().loadCount(), 1u);
  EXPECT_EQ(sdk->interstitialLoadCount(), 0u);
  // Further frames would repeat the callback if the completion stayed pending after it had been
  // handled.
  e.frames(3);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "callback"), 1);
}

// With this requirement on, initialisation starts the interstitial chain by itself. In the plain
// fixture the count stays 0 until an availability check asks for an ad.
class AdsManagerInterRequired : public AdsFixture {
  bool interRequired() const override { return true; }
};

TEST_F(AdsManagerInterRequired, InitialisationAlsoLoadsARewardedInterstitial) {
  initialise();
  ASSERT_EQ(sdk->interstitialLoadCount(), 1u);
  EXPECT_EQ(sdk->interstitialLoad(0).adUnitId, "I1");
}

// Two initialisations can be pending at once. Each completeInit() answers the oldest one, so the
// first callback runs a whole round before the second.
TEST_F(AdsFixture, AdsManagerRepeatedInitialisationEachCompletesWithItsOwnCallback) {
  int first = 0, second = 0;
  manager->initializeAds(true, [&] { ++first; });
  manager->initializeAds(false, [&] { ++second; });
  EXPECT_EQ(sdk->initializeCount(), 2u);
  // Consent is taken over at the call, before either completion arrives, so even the chain started
  // by the first completion uses the later value.
  EXPECT_EQ(manager->snapshot().consent, false) << "the last call's consent counts";

  sdk->completeInit();
  e.frame();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  ASSERT_EQ(sdk->adCount(), 1u);
  // Delivering the load ends the first chain. Without this the second completion would find a
  // chain still running and leave ad 0 in place.
  sdk->ad(0).deliverLoaded();

  // The second completion runs the loads again: the loaded ad is destroyed
  // and a new chain starts at the first id.
  sdk->completeInit();
  e.frame();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(e.loggedCount(M("Initialization Successful")), 2u);
  ASSERT_EQ(sdk->adCount(), 2u);
  EXPECT_TRUE(sdk->ad(0).destroyed());
  EXPECT_EQ(sdk->ad(0).handlerCount(), 0u);
  EXPECT_EQ(sdk->ad(1).adUnitId(), "A");
  // Consent false gives npa "1", so the replacement ad's request carries the consent of the second
  // call.
  EXPECT_EQ(sdk->ad(1).lastRequest().extra("npa"), "1");
}

// Ad 0 gets no load result here, so its chain still counts as running and the second completion
// must not replace it. Compare the test above, where the ad had already loaded.
TEST_F(AdsFixture, AdsManagerRepeatedInitialisationLeavesARunningChainAlone) {
  manager->initializeAds(true, {});
  manager->initializeAds(true, {});
  sdk->completeInit();
  e.frame();
  sdk->completeInit();
  e.frame();
  EXPECT_EQ(sdk->adCount(), 1u);
  EXPECT_FALSE(sdk->ad(0).destroyed());
}

// Pairs a consent value with the npa extra expected in rewarded requests. The two run opposite
// ways: consent true gives "0", consent false gives "1".
struct ConsentCase {
  bool consent;
  const char* npa;
};

class AdsManagerConsent : public AdsFixture, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(AdsManagerConsent, RewardedRequestsCarryNpaAndInterstitialRequestsNothing) {
  initialise(GetParam().consent);
  const auto request = sdk->lastAd().lastRequest();
  EXPECT_EQ(request.extras(), (std::vector<engine::AdExtra>{{"npa", GetParam().npa}}));
  // A failed first id: the next link carries the same extra.
  sdk->lastAd().deliverFailedToLoad("No fill");
  // The failure starts the next link synchronously, so lastAd() is already a different ad here
  // although no frame has run.
  EXPECT_EQ(sdk->lastAd().lastRequest().extras(),
            (std::vector<engine::AdExtra>{{"npa", GetParam().npa}}));

  // This check is what starts the interstitial load. It returns false because the load it has just
  // requested has not been answered.
  EXPECT_FALSE(manager->isRewardedInterstitialAdAvailable());
  ASSERT_EQ(sdk->interstitialLoadCount(), 1u);
  EXPECT_TRUE(sdk->interstitialLoad(0).request.extras().empty());
}

INSTANTIATE_TEST_SUITE_P(Ads, AdsManagerConsent,
                         ::testing::Values(ConsentCase{true, "0"}, ConsentCase{false, "1"}),
                         [](const auto& info) {
                           // The returned text becomes part of the test's name, so it has to be
                           // unique within the suite and limited to letters, digits and
                           // underscores.
                           return std::string(info.param.consent ? "Given" : "Refused");
                         });

// One operation tried before initialisation. The expected line is passed through M before it is
// compared, so it is written here in its bare form.
struct NotInitialisedCase {
  const char* name;
  std::function<void(AdMobManager&, RecordingHandler&)> act;
  const char* line;
};

class AdsManagerNotInitialised : public AdsFixture,
                                 public ::testing::WithParamInterface<NotInitialisedCase> {};

TEST_P(AdsManagerNotInitialised, EachOperationLogsItsLineAndDoesNothing) {
  RecordingHandler handler;
  // Lines logged during set-up are dropped first, because the check below compares the whole list
  // of ad lines, not just the presence of one.
  e->log().clearCapture();
  GetParam().act(*manager, handler);
  EXPECT_EQ(adLines(e), std::vector<std::string>{M(GetParam().line)});
  EXPECT_EQ(sdk->adCount(), 0u);
  EXPECT_EQ(sdk->interstitialLoadCount(), 0u);
  // Handler calls are made from a frame, so an empty list means something only after frames have
  // run.
  e.frames(2);
  EXPECT_TRUE(handler.calls.empty());
}

// The messages are compared in full, so a change of wording in the manager has to be repeated
// here. Both forms of LoadRewardedAd, with and without an index, share one line.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdsManagerNotInitialised,
    ::testing::Values(
        NotInitialisedCase{"LoadRewardedAd", [](AdMobManager& m, auto&) { m.LoadRewardedAd(); },
                           "RewardedLoad! AdMob is Not Initialized yet."},
        NotInitialisedCase{"LoadRewardedAdLink",
                           [](AdMobManager& m, auto&) { m.LoadRewardedAd(1); },
                           "RewardedLoad! AdMob is Not Initialized yet."},
        NotInitialisedCase{"RewardedAvailable",
                           [](AdMobManager& m, auto&) { EXPECT_FALSE(m.isRewardedAdAvailable()); },
                           "RewaredAvailable! AdMob is Not Initialized yet."},
        NotInitialisedCase{"ShowRewarded",
                           [](AdMobManager& m, auto&) { m.ShowRewardedAd([] { FAIL(); }); },
                           "RewardedShow! AdMob is Not Initialized yet."},
        NotInitialisedCase{
            "InterstitialAvailable",
            [](AdMobManager& m, auto&) { EXPECT_FALSE(m.isRewardedInterstitialAdAvailable()); },
            "isRewardedInterstitialAvailable! AdMob is Not Initialized yet."},
        NotInitialisedCase{
            "ShowInterstitial",
            [](AdMobManager& m, RecordingHandler& h) { m.ShowRewardedInterstitialAd(&h); },
            "ShowRewardedInterstitialAvailable! AdMob is Not Initialized yet."}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a service nothing can complete the initialisation, so the manager stays uninitialised,
// and the availability check then answers false instead of failing.
TEST(AdsManagerService, WithoutAnAdsServiceInitialisationSaysSoAndNothingElseHappens) {
  TestEngine e;
  e.load(managerScene(R"(["A"])", "[]"));
  AdMobManager* m = AdMobManager::sharedManager();
  ASSERT_NE(m, nullptr);
  m->initializeAds(true, [] { FAIL() << "no service, no completion"; });
  e.frames(3);
  EXPECT_FALSE(m->IsInitialized());
  EXPECT_TRUE(e.logged(M("Initialization not possible: this run has no ads service.")));
  EXPECT_FALSE(m->isRewardedAdAvailable());
}

// ---- rewarded load chains -----------------------------------------------------

TEST_F(AdsFixture, AdsRewardedChainWalksToTheFirstFillAndTheNextChainStartsOver) {
  initialise();
  // The failure line comes after the next link was started.
  size_t adsWhenFailureLogged = 0;
  // The sink runs while the line is being logged, so it captures the ad count at that very moment.
  // A value of 2 means that B was created before A's failure was reported.
  e->log().addSink([&](engine::LogLevel, const std::string& line) {
    if (line.find("HandleRewardedAdFailedToLoad") != std::string::npos)
      adsWhenFailureLogged = sdk->adCount();
  });
  // This reference is used again after B has taken over, to deliver events from an ad the manager
  // has already let go.
  engine::TestRewardedAd& a = sdk->ad(0);
  a.deliverFailedToLoad("No fill");
  EXPECT_EQ(adsWhenFailureLogged, 2u);
  EXPECT_TRUE(e.logged(M("HandleRewardedAdFailedToLoad event received with message: No fill")));
  EXPECT_TRUE(a.destroyed());
  EXPECT_EQ(a.handlerCount(), 0u) << "the replaced ad's handlers are detached";
  EXPECT_TRUE(manager->snapshot().isRewardedLoading);

  engine::TestRewardedAd& b = sdk->ad(1);
  EXPECT_EQ(b.adUnitId(), "B");
  // Six matches the rewarded events whose log lines these tests look for: loaded, failed to load,
  // opening, failed to show, rewarded and closed.
  EXPECT_EQ(b.handlerCount(), 6u);
  b.deliverLoaded();
  EXPECT_TRUE(e.logged(M("HandleRewardedAdLoaded event received")));
  auto s = manager->snapshot();
  // The index points into the id list, so stopping at B leaves 1. The next chain puts it back to
  // 0.
  EXPECT_EQ(s.rewardedIndex, 1);
  EXPECT_FALSE(s.isRewardedLoading);
  EXPECT_EQ(sdk->adUnitIds(), (std::vector<std::string>{"A", "B"})) << "C is never tried";
  EXPECT_TRUE(manager->isRewardedAdAvailable());

  // Late events of the replaced ad change nothing.
  a.deliverLoaded();
  a.deliverReward();
  // A reward would be paid in the frame after its event, so a frame has to pass before its absence
  // proves anything.
  e.frame();
  EXPECT_EQ(e.loggedCount(M("HandleRewardedAdLoaded event received")), 1u);
  EXPECT_FALSE(e.logged(M("Giving Reward")));

  // A reload (here: a repeated initialisation) starts at A again.
  manager->initializeAds(true, {});
  sdk->completeInit();
  e.frame();
  EXPECT_EQ(sdk->lastAd().adUnitId(), "A");
  EXPECT_EQ(manager->snapshot().rewardedIndex, 0);
}

TEST_F(AdsFixture, AdsRewardedChainEndsQuietlyWhenEveryIdFailsAndTheNextCheckStartsOver) {
  initialise();
  // No frame runs inside the loop: each failure moves the chain on directly, from A to B to C. C
  // has no successor, so its failure clears the loading flag.
  for (const char* id : {"A", "B", "C"}) {
    ASSERT_EQ(sdk->lastAd().adUnitId(), id);
    sdk->lastAd().deliverFailedToLoad(std::string("no fill for ") + id);
  }
  EXPECT_EQ(sdk->adCount(), 3u);
  EXPECT_FALSE(manager->snapshot().isRewardedLoading);
  // The three messages end in different ids, so the count relies on matching the common beginning
  // of the lines.
  EXPECT_EQ(e.loggedCount(M("HandleRewardedAdFailedToLoad event received with message: no fill")),
            3u);
  e.frames(30);
  EXPECT_EQ(sdk->adCount(), 3u) << "no retry by itself";

  // The check has two effects: it reports that nothing is ready, and since no chain is running it
  // starts a new one at A.
  EXPECT_FALSE(manager->isRewardedAdAvailable());
  ASSERT_EQ(sdk->adCount(), 4u);
  EXPECT_EQ(sdk->lastAd().adUnitId(), "A");
  EXPECT_TRUE(sdk->ad(2).destroyed());
}

// Ad 0 is still waiting for its load result. Checks, a load and a show made meanwhile must neither
// create another ad nor show the unfinished one.
TEST_F(AdsFixture, AdsRewardedChainRunsOneAtATime) {
  initialise();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(manager->isRewardedAdAvailable());
  manager->LoadRewardedAd();
  manager->ShowRewardedAd([] { FAIL(); });
  EXPECT_EQ(sdk->adCount(), 1u);
  EXPECT_EQ(sdk->ad(0).loadCount(), 1u);
  EXPECT_EQ(sdk->ad(0).showCount(), 0u);
  EXPECT_FALSE(manager->RewardHandle) << "no callback stored without a shown ad";
}

// An empty list must leave the loading flags clear, since a flag left set would make later checks
// believe that a chain was running.
TEST(AdsRewardedChain, EmptyIdListsEndTheChainWithOneLineEachTime) {
  TestEngine e;
  auto sdk = std::make_shared<engine::TestAdsSdk>();
  e->provide<engine::AdsSdk>(sdk);
  e.load(managerScene("[]", "[]", /*interRequired=*/true));
  AdMobManager* m = AdMobManager::sharedManager();
  m->initializeAds(true, {});
  sdk->completeInit();
  e.frame();
  EXPECT_TRUE(m->IsInitialized());
  EXPECT_EQ(e.loggedCount(M("RewardedLoad! No rewarded ad unit ids are set.")), 1u);
  EXPECT_EQ(
      e.loggedCount(M("LoadRewardedInterstitial! No rewarded interstitial ad unit ids are set.")),
      1u);
  EXPECT_FALSE(m->isRewardedAdAvailable());
  EXPECT_FALSE(m->isRewardedInterstitialAdAvailable());
  // One line comes from initialisation and one from the availability check, which tries to start a
  // chain again.
  EXPECT_EQ(e.loggedCount(M("RewardedLoad! No rewarded ad unit ids are set.")), 2u);
  // Asking for a link by index takes a different path: index 0 lies outside an empty list, so the
  // message names the index instead of the list.
  m->LoadRewardedAd(0);
  EXPECT_TRUE(e.logged(M("RewardedLoad! No rewarded ad unit id at index 0.")));
  EXPECT_EQ(sdk->adCount(), 0u);
  EXPECT_EQ(sdk->interstitialLoadCount(), 0u);
  auto s = m->snapshot();
  EXPECT_FALSE(s.isRewardedLoading);
  EXPECT_FALSE(s.isRewardedInterLoading);
}

// ---- showing rewarded ads -----------------------------------------------------

TEST_F(AdsFixture, AdsRewardedShowPaysOnceInTheNextFrameAndReloads) {
  // ready() hands over an ad that is already loaded, so the show below goes through without
  // further set-up.
  engine::TestRewardedAd& ad = ready();
  int paid = 0;
  manager->ShowRewardedAd([&] { ++paid; });
  EXPECT_EQ(ad.showCount(), 1u);
  ad.deliverOpening();
  ad.deliverReward();
  ad.deliverClosed();
  EXPECT_EQ(paid, 0) << "never from the service's event";
  for (const char* line :
       {"HandleRewardedAdOpening event received", "HandleRewardedAdRewarded event received",
        "HandleRewardedAdClosed event received"})
    EXPECT_TRUE(e.logged(M(line))) << line;

  e.frame();
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(e.loggedCount(M("Giving Reward")), 1u);
  // Paying also starts the reload, so one frame takes the count from 1 to 2 without an
  // availability check.
  ASSERT_EQ(sdk->adCount(), 2u) << "the next chain starts in the same frame";
  EXPECT_EQ(sdk->lastAd().adUnitId(), "A");
  EXPECT_TRUE(ad.destroyed());

  e.frames(5);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(e.loggedCount(M("Giving Reward")), 1u);
  EXPECT_TRUE(manager->RewardHandle) << "the callback is kept until the next show";
}

// Closing does not trigger a reload. The frame reloads as part of paying a reward, and here there
// is none, so the count stays at 1 until the check asks for an ad.
TEST_F(AdsFixture, AdsRewardedShowClosedWithoutRewardPaysNothingAndReloadsOnlyWhenAsked) {
  engine::TestRewardedAd& ad = ready();
  manager->ShowRewardedAd([] { FAIL() << "closed early"; });
  ad.deliverOpening();
  ad.deliverClosed();
  e.frames(5);
  EXPECT_EQ(sdk->adCount(), 1u);
  EXPECT_FALSE(e.logged(M("Giving Reward")));

  EXPECT_FALSE(manager->isRewardedAdAvailable()) << "a shown ad is not available again";
  EXPECT_EQ(sdk->adCount(), 2u);
}

// A failed show sets no reward and starts no load, so after three frames the same single ad
// remains.
TEST_F(AdsFixture, AdsRewardedShowFailureIsOnlyLogged) {
  engine::TestRewardedAd& ad = ready();
  manager->ShowRewardedAd([] { FAIL(); });
  ad.deliverFailedToShow("Ad expired");
  e.frames(3);
  EXPECT_TRUE(e.logged(M("HandleRewardedAdFailedToShow event received with message: Ad expired")));
  EXPECT_EQ(sdk->adCount(), 1u);
}

TEST_F(AdsFixture, AdsRewardedShowClearsARewardLeftFromAnEarlierShowing) {
  engine::TestRewardedAd& ad = ready();
  int first = 0, second = 0;
  manager->ShowRewardedAd([&] { ++first; });
  ad.deliverReward();
  // A new show before the frame pays: the flag is cleared first; with no ad
  // ready nothing is shown and nothing is paid.
  manager->ShowRewardedAd([&] { ++second; });
  e.frames(2);
  // Both counters can only rise, so a sum of zero proves that neither callback ran.
  EXPECT_EQ(first + second, 0);
}

// A service whose rewarded ads throw when shown.
class ThrowingAd : public engine::TestRewardedAd {
 public:
  using TestRewardedAd::TestRewardedAd;
  // The exception's text is expected to reappear in the log behind the manager's own
  // "RewardedVideoShow! " prefix.
  void show() override { throw std::runtime_error("the screen is gone"); }
};

// Hands out throwing ads in place of the usual test ads. The override does not call the base
// factory, so `last` is how the test reaches the ad to deliver its load.
class ThrowingSdk : public engine::TestAdsSdk {
 public:
  std::shared_ptr<engine::RewardedAd> createRewardedAd(std::string id) override {
    last = std::make_shared<ThrowingAd>(std::move(id));
    return last;
  }
  std::shared_ptr<ThrowingAd> last;
};

TEST(AdsRewardedShow, AFailureWhileShowingIsCaughtAndLogged) {
  TestEngine e;
  auto sdk = std::make_shared<ThrowingSdk>();
  e->provide<engine::AdsSdk>(sdk);
  e.load(managerScene(R"(["A"])", "[]"));
  AdMobManager* m = AdMobManager::sharedManager();
  m->initializeAds(true, {});
  sdk->completeInit();
  e.frame();
  // The ad must have loaded, because a show with no ready ad returns before it reaches the
  // throwing call.
  sdk->last->deliverLoaded();
  EXPECT_NO_THROW(m->ShowRewardedAd([] {}));
  EXPECT_TRUE(e.logged(M("RewardedVideoShow! the screen is gone")));
}

// ---- rewarded interstitials ---------------------------------------------------

class AdsInterstitial : public AdsFixture {
 protected:
  // Initialised, with the first interstitial load completed with an ad.
  std::shared_ptr<engine::TestRewardedInterstitialAd> readyInterstitial() {
    // Initialisation loads no interstitial here, so the first check starts the load and returns
    // false. The newest load is then completed, and the second check finds the ad.
    initialise();
    EXPECT_FALSE(manager->isRewardedInterstitialAdAvailable());
    auto ad = sdk->completeInterstitialLoad(sdk->interstitialLoadCount() - 1);
    EXPECT_TRUE(manager->isRewardedInterstitialAdAvailable());
    return ad;
  }
  RecordingHandler handler;
};

TEST_F(AdsInterstitial, ChainLogsEachFailureBeforeTheNextLinkAndEndsAtTheLastId) {
  initialise();
  // 99 is a start value that the real counts here do not reach, so a failure line that was never
  // logged cannot pass for the expected 1.
  size_t loadsWhenFailureLogged = 99;
  e->log().addSink([&](engine::LogLevel, const std::string& line) {
    if (line == M("RewardedInterstitial load Failed: No fill"))
      loadsWhenFailureLogged = sdk->interstitialLoadCount();
  });
  EXPECT_FALSE(manager->isRewardedInterstitialAdAvailable());
  EXPECT_FALSE(manager->isRewardedInterstitialAdAvailable()) << "one chain at a time";
  ASSERT_EQ(sdk->interstitialLoadCount(), 1u);
  sdk->failInterstitialLoad(0, "No fill");
  // A count of 1 means the failure was logged before the second load began. The rewarded chain
  // works the other way round and has 2 ads by then.
  EXPECT_EQ(loadsWhenFailureLogged, 1u);
  ASSERT_EQ(sdk->interstitialLoadCount(), 2u);
  EXPECT_EQ(sdk->interstitialLoad(1).adUnitId, "I2");
  EXPECT_EQ(manager->snapshot().rewardedInterIndex, 1);
  sdk->failInterstitialLoad(1, "Still nothing");
  EXPECT_FALSE(manager->snapshot().isRewardedInterLoading);
  EXPECT_EQ(sdk->interstitialLoadCount(), 2u);

  EXPECT_FALSE(manager->isRewardedInterstitialAdAvailable());
  ASSERT_EQ(sdk->interstitialLoadCount(), 3u);
  EXPECT_EQ(sdk->interstitialLoad(2).adUnitId, "I1");
  auto ad = sdk->completeInterstitialLoad(2);
  EXPECT_TRUE(e.logged(M("RewardedInterstitial loaded")));
  // Four matches the interstitial events whose log lines these tests look for: presented, failed
  // to present, dismissed and paid.
  EXPECT_EQ(ad->handlerCount(), 4u);
  EXPECT_FALSE(manager->snapshot().isRewardedInterLoading);
}

// Unlike an availability check, a show without a stored ad starts no load, and it does not log
// anything either.
TEST_F(AdsInterstitial, ShowWithNoAdStoredDoesNothingAtAll) {
  initialise();
  e->log().clearCapture();
  manager->ShowRewardedInterstitialAd(&handler);
  e.frames(2);
  EXPECT_TRUE(adLines(e).empty());
  EXPECT_EQ(sdk->interstitialLoadCount(), 0u);
  EXPECT_TRUE(handler.calls.empty());
}

// `rewarded` decides whether a reward is delivered before the dismissal, and `call` is the single
// entry the handler must then have recorded.
struct DismissCase {
  const char* name;
  bool rewarded;
  const char* call;
};

class AdsInterstitialDismiss : public AdsInterstitial,
                               public ::testing::WithParamInterface<DismissCase> {};

TEST_P(AdsInterstitialDismiss, ReloadsAtOnceAndTellsTheHandlerOnceInTheNextFrame) {
  auto ad = readyInterstitial();
  manager->ShowRewardedInterstitialAd(&handler);
  EXPECT_TRUE(e.logged(M("Showing RewardedInterstitialAd")));
  EXPECT_EQ(ad->showCount(), 1u);
  ad->deliverDidPresent();
  ad->deliverPaidEvent();
  if (GetParam().rewarded) {
    EXPECT_TRUE(ad->deliverReward());
  }
  // Taken just before the dismissal, so it also serves as the index of the load that the dismissal
  // starts: with 1 load so far, the new one is number 1.
  const size_t loadsBefore = sdk->interstitialLoadCount();
  ad->deliverDidDismiss();
  for (const char* line : {"Rewarded interstitial ad has presented.",
                           "Rewarded interstitial ad has received a paid event.",
                           "Rewarded interstitial ad has dismissed presentation."})
    EXPECT_TRUE(e.logged(M(line))) << line;
  EXPECT_EQ(sdk->interstitialLoadCount(), loadsBefore + 1) << "a new chain before the frame";
  EXPECT_EQ(sdk->interstitialLoad(loadsBefore).adUnitId, "I1");
  EXPECT_TRUE(handler.calls.empty());

  e.frame();
  EXPECT_EQ(handler.calls, std::vector<std::string>{GetParam().call});
  // The line is expected in both cases, so it marks the hand-off to the handler and is no proof
  // that a reward was granted.
  EXPECT_EQ(e.loggedCount(M("Giving Reward For Rewarded Interstitial")), 1u);
  // The handler is dropped once it has been told, which keeps later frames from telling it again.
  // The rewarded callback, by contrast, stays stored until the next show.
  EXPECT_FALSE(manager->_rewardedInterHandler);
  EXPECT_FALSE(manager->snapshot().isRewardedInterReward);
  EXPECT_EQ(sdk->interstitialLoadCount(), loadsBefore + 1) << "the chain is still running";
  e.frames(3);
  EXPECT_EQ(handler.calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ads, AdsInterstitialDismiss,
                         ::testing::Values(DismissCase{"AfterReward", true, "granted"},
                                           DismissCase{"WithoutReward", false, "dismissed"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsInterstitial, TheFrameAfterADismissalStartsAnotherChainWhenTheFirstHasEnded) {
  auto ad = readyInterstitial();
  manager->ShowRewardedInterstitialAd(&handler);
  ad->deliverDidDismiss();
  // With load 0 used up by the shown ad, the dismissal starts load 1, so `chain` is 1. Failing it
  // starts load 2 for I2, and failing that ends the chain. The frame then starts load 3, which is
  // chain + 2, making 4 loads in all.
  const size_t chain = sdk->interstitialLoadCount() - 1;
  sdk->failInterstitialLoad(chain, "No fill");
  sdk->failInterstitialLoad(chain + 1, "No fill");
  EXPECT_FALSE(manager->snapshot().isRewardedInterLoading);
  e.frame();
  ASSERT_EQ(sdk->interstitialLoadCount(), chain + 3);
  EXPECT_EQ(sdk->interstitialLoad(chain + 2).adUnitId, "I1");
}

// A failed presentation is not treated as a dismissal: it starts no load and leaves nothing for
// the frame to hand over. The following check finds no ad and begins a new chain.
TEST_F(AdsInterstitial, AFailureToPresentDropsTheAdAndNeverCallsTheHandler) {
  auto ad = readyInterstitial();
  manager->ShowRewardedInterstitialAd(&handler);
  const size_t loads = sdk->interstitialLoadCount();
  ad->deliverFailedToPresent("Presented twice");
  EXPECT_TRUE(e.logged(M("Rewarded interstitial ad has failed to present.")));
  EXPECT_EQ(sdk->interstitialLoadCount(), loads) << "no load until asked";
  e.frames(3);
  EXPECT_TRUE(handler.calls.empty());
  EXPECT_FALSE(manager->isRewardedInterstitialAdAvailable());
  EXPECT_EQ(sdk->interstitialLoadCount(), loads + 1);
  EXPECT_TRUE(handler.calls.empty());
}

TEST_F(AdsInterstitial, ALateRewardIsNotPaidAndTheNextShowClearsIt) {
  auto ad = readyInterstitial();
  manager->ShowRewardedInterstitialAd(&handler);
  ad->deliverDidDismiss();
  e.frame();
  EXPECT_EQ(handler.calls, std::vector<std::string>{"dismissed"});
  // The handler has already been told and dropped, so this reward sets the flag with nobody left
  // to pay.
  ad->deliverReward();
  e.frames(3);
  EXPECT_TRUE(manager->snapshot().isRewardedInterReward) << "left set";
  EXPECT_EQ(handler.calls.size(), 1u);

  // Completes the load that the dismissal started, which gives the second show an ad of its own.
  auto next = sdk->completeInterstitialLoad(sdk->interstitialLoadCount() - 1);
  RecordingHandler second;
  manager->ShowRewardedInterstitialAd(&second);
  EXPECT_FALSE(manager->snapshot().isRewardedInterReward);
  next->deliverDidDismiss();
  e.frame();
  // Had the old flag survived the show, this dismissal without a reward would have been recorded
  // as "granted".
  EXPECT_EQ(second.calls, std::vector<std::string>{"dismissed"});
}

TEST_F(AdsInterstitial, AHandlerDestroyedBeforeTheFramePaysIsSkipped) {
  auto ad = readyInterstitial();
  auto gone = std::make_unique<RecordingHandler>();
  manager->ShowRewardedInterstitialAd(gone.get());
  ad->deliverReward();
  ad->deliverDidDismiss();
  // The handler goes away between the dismissal and the frame that would call it. The frame still
  // logs the hand-off and clears its state, but must not reach through the pointer it was given.
  gone.reset();
  e.frame();
  EXPECT_TRUE(e.logged(M("Giving Reward For Rewarded Interstitial")));
  EXPECT_FALSE(manager->_rewardedInterHandler);
}

// ---- the hand-off order -------------------------------------------------------

TEST_F(AdsFixture, AdsHandOffPaysTheRewardedCallbackBeforeTheInterstitialHandler) {
  // The handler and the rewarded callback write to one shared journal, so their relative order can
  // be compared directly.
  std::vector<std::string> journal;
  RecordingHandler handler(&journal);
  engine::TestRewardedAd& rewarded = ready();
  EXPECT_FALSE(manager->isRewardedInterstitialAdAvailable());
  auto inter = sdk->completeInterstitialLoad(0);

  // The interstitial's events are delivered first on purpose: the expected order comes from the
  // frame's own sequence, not from the order in which the events arrived.
  manager->ShowRewardedInterstitialAd(&handler);
  inter->deliverReward();
  inter->deliverDidDismiss();
  manager->ShowRewardedAd([&] { journal.push_back("rewarded"); });
  rewarded.deliverReward();

  e.frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"rewarded", "interstitial granted"}));
  // Both searches must run over this one copy, since iterators can be ordered only within the same
  // container. A missing "Giving Reward" line yields end() and fails the comparison.
  const auto lines = adLines(e);
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l); };
  EXPECT_LT(at(M("Giving Reward")), at(M("Giving Reward For Rewarded Interstitial")));
}

// The exception must not leave the frame or cut it short: its text is logged, and the step after
// the callback still creates the second ad.
TEST_F(AdsFixture, AdsHandOffSurvivesAThrowingRewardCallback) {
  engine::TestRewardedAd& ad = ready();
  manager->ShowRewardedAd([] { throw std::runtime_error("reward failed"); });
  ad.deliverReward();
  e.frame();
  EXPECT_TRUE(e.logged("reward failed"));
  EXPECT_EQ(sdk->adCount(), 2u) << "the reload still happens";
}

}  // namespace
