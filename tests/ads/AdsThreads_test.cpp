// The ads service delivers on a thread of its own; these run the manager
// against that for real (also under ThreadSanitizer).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ads/AdsFixture.h"
#include "ads/QRXAdsManager.h"
#include "engine/InputScript.h"
#include "engine/services/SimulatedAdNetwork.h"

using ads_test::AdsFixture;
using ads_test::M;
using ads_test::managerScene;
using ads_test::RecordingHandler;
using ORV::AdMobManager;
using ORV::QRXAdsManager;
using testing_support::TestEngine;

namespace {

using namespace std::chrono_literals;

// Steps frames until `done` holds, or fails after a few seconds of wall time.
bool frameUntil(TestEngine& e, const std::function<bool()>& done) {
  // The condition is checked before the first frame, so one that already holds costs no frame. The
  // steady clock keeps the limit independent of changes to the system time.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    e.frame();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

using AdsThreadsTestDouble = AdsFixture;

// Each stage is answered on a second thread while this one steps frames: the initialisation, a
// failed and a successful load, then the showing. The callbacks record the thread they run on.
TEST_F(AdsThreadsTestDouble, EventsFromAnotherThreadReachGameCodeOnlyFromTheFrame) {
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> paid = 0;
  // The flags start at opposite values on purpose. This one falls if a single payment comes from
  // the wrong thread, while the one for the initialisation must be raised, so a callback that
  // never ran fails too. They are atomic because a callback on the wrong thread would write them
  // while this thread reads.
  std::atomic<bool> paidOnMain = true;
  std::atomic<bool> initialisedOnMain = false;

  manager->initializeAds(true,
                         [&] { initialisedOnMain = std::this_thread::get_id() == mainThread; });
  std::thread service([&] { sdk->completeInit(); });
  // Joining before any frame means the completion has surely arrived, so what remains to be waited
  // for is the work done by the frame itself.
  service.join();
  ASSERT_TRUE(frameUntil(e, [&] { return manager->IsInitialized(); }));
  EXPECT_TRUE(initialisedOnMain);

  // The service answers the load while the game runs frames.
  std::atomic<bool> stop = false;
  // A failed load moves the chain on to the next id inside the call, so ad 1 (id B) exists on the
  // next line without a frame in between. The thread then stays alive until told to stop, so the
  // frames run beside a living service thread.
  std::thread loads([&] {
    engine::TestRewardedAd& a = sdk->ad(0);
    a.deliverFailedToLoad("No fill");
    sdk->ad(1).deliverLoaded();
    while (!stop) std::this_thread::yield();
  });
  ASSERT_TRUE(
      frameUntil(e, [&] { return sdk->adCount() == 2 && manager->isRewardedAdAvailable(); }));
  stop = true;
  loads.join();

  manager->ShowRewardedAd([&] {
    ++paid;
    if (std::this_thread::get_id() != mainThread) paidOnMain = false;
  });
  // The three events come without pauses, so the payment may happen before or after the close has
  // been delivered.
  std::thread viewer([&] {
    engine::TestRewardedAd& b = sdk->ad(1);
    b.deliverOpening();
    b.deliverReward();
    b.deliverClosed();
  });
  ASSERT_TRUE(frameUntil(e, [&] { return paid.load() > 0; }));
  // The close may still be on its way when the payment is seen. Joining first and then running
  // five frames gives a second payment the time to show up in the count.
  viewer.join();
  e.frames(5);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(paidOnMain);
  EXPECT_EQ(sdk->lastAd().adUnitId(), "A") << "the next chain";
}

// The simulated network, with real time at no latency: everything arrives on
// its thread, interleaved with the game's frames.
class AdsThreadsSimulatedNetwork : public ::testing::Test {
 protected:
  // The first rewarded unit always answers with an error and the second with an ad, so a chain
  // must step from index 0 to index 1 before anything can be shown.
  void SetUp() override {
    const char* config = R"({
      "init_latency": 0.05,
      "ad_units": {
        "sim-empty": {"error": "No fill"},
        "sim-full": {"viewer": "watch", "watch_seconds": 0.05},
        "sim-inter": {"viewer": "watch"}
      }
    })";
    engine::SimulatedAdNetwork::Options options;
    options.latencyScale = 1.0;
    network = std::make_shared<engine::SimulatedAdNetwork>(
        engine::AdNetworkConfig::fromJson(config, "test config"), e->log(), options);
    e->provide<engine::AdsSdk>(network);
    e.load(managerScene(R"(["sim-empty", "sim-full"])", R"(["sim-inter"])"));
    manager = AdMobManager::sharedManager();
    ASSERT_NE(manager, nullptr);
  }

  TestEngine e;
  std::shared_ptr<engine::SimulatedAdNetwork> network;
  AdMobManager* manager = nullptr;
  // Set while the fixture is built, which googletest does on the same thread that runs the test
  // body.
  const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(AdsThreadsSimulatedNetwork, ARewardedAndARewardedInterstitialRunTheirCourse) {
  std::mutex m;
  std::vector<std::thread::id> eventThreads;
  // The sink can be called from the network's thread and from the main one, so the list of thread
  // ids needs the lock. Other log lines are dropped before it is taken.
  e->log().addSink([&](engine::LogLevel, const std::string& line) {
    if (line.find("event received") == std::string::npos) return;
    std::lock_guard lock(m);
    eventThreads.push_back(std::this_thread::get_id());
  });

  bool called = false, calledOnMain = false;
  QRXAdsManager::InitializeAds(true, [&] {
    called = true;
    calledOnMain = std::this_thread::get_id() == mainThread;
  });
  ASSERT_TRUE(frameUntil(e, [&] { return called; }));
  EXPECT_TRUE(calledOnMain);

  ASSERT_TRUE(frameUntil(e, [&] { return manager->isRewardedAdAvailable(); }));
  // Index 0 is the empty unit, which reported its error; the ready ad therefore belongs to index
  // 1.
  EXPECT_EQ(manager->snapshot().rewardedIndex, 1);
  EXPECT_TRUE(e.logged(M("HandleRewardedAdFailedToLoad event received with message: No fill")));

  int paid = 0;
  bool paidOnMain = false;
  QRXAdsManager::ShowRewardedAd(
      [&] {
        ++paid;
        paidOnMain = std::this_thread::get_id() == mainThread;
      },
      [] { FAIL() << "an ad was ready"; });
  ASSERT_TRUE(frameUntil(e, [&] { return paid > 0; }));
  EXPECT_TRUE(paidOnMain);

  ASSERT_TRUE(frameUntil(e, [&] { return QRXAdsManager::isRewardedInterAdAvailable(); }));
  // The manager gets a bare pointer, so the handler has to live until its outcome has been
  // delivered, which the wait below makes sure of.
  RecordingHandler handler;
  QRXAdsManager::ShowRewardedInterstitial(&handler);
  ASSERT_TRUE(frameUntil(e, [&] { return !handler.calls.empty(); }));
  EXPECT_EQ(handler.calls, std::vector<std::string>{"granted"});

  // Once the network has nothing left to deliver, three more frames handle what is queued. A
  // reward paid twice would show in the count by then.
  ASSERT_TRUE(network->waitIdle());
  e.frames(3);
  EXPECT_EQ(paid, 1);
  std::lock_guard lock(m);
  ASSERT_FALSE(eventThreads.empty());
  // The events come in on the network's thread. Not every line reaches the
  // sink there: the log passes on a line logged while another thread is
  // delivering (the main thread's "hold: ad" line, say) from that thread.
  EXPECT_NE(std::find(eventThreads.begin(), eventThreads.end(), network->threadId()),
            eventThreads.end());
}

TEST_F(AdsThreadsSimulatedNetwork, TheInputScriptChoosesWhatTheNextViewerDoes) {
  // The entry's action is called directly instead of through the input system, so the choice is in
  // force before the next ad is shown. The ASSERT leaves only this lambda, not the test around it.
  auto run = [&](const std::string& line) {
    auto script = engine::InputScript::parse(line + "\n", "ads test");
    ASSERT_EQ(script.entries().size(), 1u);
    script.entries()[0].action(*e);
  };
  manager->initializeAds(true, {});
  ASSERT_TRUE(frameUntil(e, [&] { return manager->isRewardedAdAvailable(); }));

  run("0 ad close_early");
  bool paid = false;
  manager->ShowRewardedAd([&] { paid = true; });
  // Without a reward there is no callback to wait for, so the manager's log line marks the end of
  // the showing. The extra frames then leave room for a payment that must not come.
  ASSERT_TRUE(frameUntil(e, [&] { return e.logged(M("HandleRewardedAdClosed event received")); }));
  e.frames(3);
  EXPECT_FALSE(paid);

  // The first ad is used up, so the next one has to load before the second choice can be tried; a
  // show without a ready ad would never reach the viewer.
  ASSERT_TRUE(frameUntil(e, [&] { return manager->isRewardedAdAvailable(); }));
  run(R"(0 ad fail_to_show "The viewer looked away")");
  manager->ShowRewardedAd([&] { paid = true; });
  ASSERT_TRUE(frameUntil(e, [&] {
    return e.logged(
        M("HandleRewardedAdFailedToShow event received with message: The viewer looked away"));
  }));
  EXPECT_FALSE(paid);
}

// The lines lack a choice, name an unknown one, add a word after a complete one, and give a
// message to a choice that takes none. All four throw from the parser, before any entry could run.
TEST(AdsInputVerb, BadLinesAreRefusedBeforeTheRun) {
  for (const char* line : {"0 ad", "0 ad dance", "0 ad watch now", "0 ad close_early \"why\""})
    EXPECT_THROW(engine::InputScript::parse(std::string(line) + "\n", "ads test"),
                 engine::InputScriptError)
        << line;
}

// The parser accepts the line, since it is well formed whatever service is present. That no
// simulated network is there comes out only when the action runs, as an exception.
TEST(AdsInputVerb, WithoutASimulatedNetworkTheLineMissesWithALogLine) {
  TestEngine e;
  auto script = engine::InputScript::parse("0 ad watch\n", "ads test");
  EXPECT_THROW(script.entries()[0].action(*e), std::runtime_error);
}

}  // namespace
