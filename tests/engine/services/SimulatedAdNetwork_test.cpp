/*
 * Drives the simulated ad network from load to close, with JSON deciding per ad unit whether a
 * load fills, how long it takes and how the viewer behaves. A typical test attaches a Recorder to
 * an ad, makes calls, lets waitIdle() or advanceTime() deliver, and compares the recorded strings
 * in order. Tests of AdsSimulatedNetwork run twice, once with a worker thread and once with the
 * caller's frame delivering; those of AdsSimulatedNetworkThread run once. The closing tests read
 * AdNetworkConfig directly and check the messages of refused input.
 */
#include "engine/services/SimulatedAdNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#ifndef ORV_SOURCE_DATA_DIR
// Used when the build does not define the path. It is relative, so the sample config is then found
// only if the tests run from the directory that contains data.
#define ORV_SOURCE_DATA_DIR "data"
#endif

namespace engine {
namespace {

using namespace std::chrono_literals;

// Events of any number of ads, in arrival order, with the thread they came on.
class Recorder {
 public:
  // Both vectors grow under one lock, so the entries at the same index belong to the same
  // delivery. The lock is needed because a worker thread may add while the test thread reads.
  void add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    threads_.push_back(std::this_thread::get_id());
  }
  // Returns a copy, which the test can compare while further events arrive.
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    threads_.clear();
  }

  struct RewardedTokens {
    // attach() fills these by position and they share one type, so the compiler would not notice a
    // changed order. Keep the two in step, or detach() hands tokens to the wrong events.
    AdEventToken loaded, failedToLoad, opening, failedToShow, reward, closed;
  };

  // The handlers hold a bare pointer to this recorder, which therefore has to outlive the
  // deliveries. Tests use the fixture's recorder or declare their own before the network. The
  // prefix is copied into each handler and tells several ads apart in one list.
  RewardedTokens attach(RewardedAd& ad, const std::string& prefix = "") {
    return {
        ad.loaded.subscribe([this, prefix](RewardedAd&) { add(prefix + "loaded"); }),
        ad.failedToLoad.subscribe([this, prefix](RewardedAd&, const AdError& e) {
          add(prefix + "failedToLoad:" + e.message);
        }),
        ad.opening.subscribe([this, prefix](RewardedAd&) { add(prefix + "opening"); }),
        ad.failedToShow.subscribe([this, prefix](RewardedAd&, const AdError& e) {
          add(prefix + "failedToShow:" + e.message);
        }),
        ad.userEarnedReward.subscribe([this, prefix](RewardedAd&, const Reward& r) {
          // The cast drops the fraction, so an amount of 2.5 would be recorded as 2.
          add(prefix + "reward:" + r.type + ":" + std::to_string(int(r.amount)));
        }),
        ad.closed.subscribe([this, prefix](RewardedAd&) { add(prefix + "closed"); }),
    };
  }

  static void detach(RewardedAd& ad, const RewardedTokens& t) {
    ad.loaded.unsubscribe(t.loaded);
    ad.failedToLoad.unsubscribe(t.failedToLoad);
    ad.opening.unsubscribe(t.opening);
    ad.failedToShow.unsubscribe(t.failedToShow);
    ad.userEarnedReward.unsubscribe(t.reward);
    ad.closed.unsubscribe(t.closed);
  }

  // The tokens are dropped here, so a recorder cannot be detached from an interstitial again.
  void attach(RewardedInterstitialAd& ad) {
    ad.failedToPresent.subscribe(
        [this](RewardedInterstitialAd&, const AdError& e) { add("failedToPresent:" + e.message); });
    ad.didPresent.subscribe([this](RewardedInterstitialAd&) { add("didPresent"); });
    ad.didDismiss.subscribe([this](RewardedInterstitialAd&) { add("didDismiss"); });
    ad.paidEvent.subscribe([this](RewardedInterstitialAd&, const AdValue& v) {
      add("paid:" + std::to_string(v.micros) + ":" + v.currency);
    });
  }

  // An interstitial hands its reward to the callback given to show() and not to an event, so
  // attach() cannot cover it. The text has the same form as a rewarded ad's.
  RewardedInterstitialAd::RewardCallback rewardCallback() {
    return
        [this](const Reward& r) { add("reward:" + r.type + ":" + std::to_string(int(r.amount))); };
  }

  // Stores a loaded interstitial, or records the error.
  AdsSdk::RewardedInterstitialCallback interstitialCompletion(
      std::shared_ptr<RewardedInterstitialAd>& into) {
    // The target is captured by reference, so the caller's variable must live until the completion
    // has run.
    return [this, &into](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> e) {
      if (ad) {
        // An ad and an error together would break the completion's contract. The suffix makes such
        // a result differ from the expected string, as "no error" does below for a completion with
        // neither.
        add("interstitialLoaded:" + ad->adUnitId() + (e ? " and an error" : ""));
        // Taken only after add() has returned, because add() locks the same mutex and std::mutex
        // cannot be locked twice by one thread.
        std::lock_guard lock(mutex_);
        into = std::move(ad);
      } else {
        add("interstitialFailed:" + (e ? e->message : "no error"));
      }
    };
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::thread::id> threads_;
};

using Events = std::vector<std::string>;

// Who delivers: the network's worker thread, or (a device without threads)
// the caller's frame through advanceTime() and waitIdle().
enum class Driver { Thread, Frame };

class AdsNetworkFixture : public ::testing::Test {
 protected:
  AdsNetworkFixture() {
    // Capture keeps the messages for log.contains() and log.count(), while the console stays
    // quiet.
    log.setConsole(false);
    log.startCapture();
  }
  // Called from the test body through options(), never from this constructor, where the derived
  // override would not be in place yet.
  virtual Driver driver() const = 0;

  static AdNetworkConfig config(const std::string& json) {
    return AdNetworkConfig::fromJson(json, "test.json");
  }
  // The frame driver has manual time only: its "real time" is the frames'.
  SimulatedAdNetwork::Options options(double scale, bool manualTime) const {
    // The values are the latency scale, manual time and the worker thread, in that order. The
    // frame driver ignores the manualTime argument, because the network refuses real time without
    // a worker.
    if (driver() == Driver::Frame) return {scale, true, false};
    return {scale, manualTime, true};
  }
  // Scale 0 removes the configured latencies, so waitIdle() alone is enough to deliver a load and
  // what follows from it.
  std::unique_ptr<SimulatedAdNetwork> instant(const std::string& json) {
    return std::make_unique<SimulatedAdNetwork>(config(json), log, options(0, false));
  }
  // Something with a latency stays pending until advanceTime() reaches its due time. Here
  // waitIdle() waits only for what is already due, so it returns true with later events still
  // queued.
  std::unique_ptr<SimulatedAdNetwork> manual(const std::string& json, double scale = 1) {
    return std::make_unique<SimulatedAdNetwork>(config(json), log, options(scale, true));
  }
  // The thread every delivery comes on.
  std::thread::id deliveryThread(const SimulatedAdNetwork& network) const {
    // Without a worker, threadId() is the empty id and cannot be compared with, so the calling
    // thread stands for the delivery thread.
    return driver() == Driver::Frame ? std::this_thread::get_id() : network.threadId();
  }

  // Both belong to the fixture and so outlive the networks, which the tests create as locals and
  // which use them while delivering.
  Log log;
  Recorder rec;
};

// Same behaviour, same events, whichever driver.
class AdsSimulatedNetwork : public AdsNetworkFixture, public ::testing::WithParamInterface<Driver> {
 protected:
  Driver driver() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Drivers, AdsSimulatedNetwork,
                         ::testing::Values(Driver::Thread, Driver::Frame),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                           return info.param == Driver::Thread ? "Thread" : "Frame";
                         });

// What only a worker thread in real time does.
class AdsSimulatedNetworkThread : public AdsNetworkFixture {
 protected:
  Driver driver() const override { return Driver::Thread; }
};

// "fills" pays 2 coins, "errors" fails its loads, and the default entry serves the other ids, so
// no id is unknown under this config. The half second matters to the tests on manual time;
// instant() scales it away.
constexpr const char* kUnits = R"({
  "default": { "load_latency": 0.5 },
  "ad_units": {
    "fills": { "load_latency": 0.5, "reward": { "type": "coins", "amount": 2 } },
    "errors": { "error": "No fill", "load_latency": 0.5 }
  }
})";

TEST_F(AdsSimulatedNetworkThread, DeliversEverythingOnItsOwnThread) {
  auto network = instant(kUnits);
  network->initialize([&](const InitStatus&) { rec.add("init"); });
  auto ad = network->createRewardedAd("fills");
  rec.attach(*ad);
  ad->load({});
  std::shared_ptr<RewardedInterstitialAd> inter;
  network->loadRewardedInterstitial("fills", {}, rec.interstitialCompletion(inter));
  ASSERT_TRUE(network->waitIdle());
  ASSERT_TRUE(ad->isLoaded());
  ASSERT_NE(inter, nullptr);
  // The interstitial exists only once its load has completed, so its events cannot be attached
  // earlier, unlike those of the rewarded ad.
  rec.attach(*inter);
  ad->show();
  inter->show(rec.rewardCallback());
  ASSERT_TRUE(network->waitIdle());

  // Three results come from init and the two loads, three from the rewarded show (opening, reward,
  // closed) and four from the interstitial (didPresent, paid, reward, didDismiss). The paid event
  // counts although kUnits sets no paid values.
  EXPECT_EQ(rec.events().size(), 10u);
  for (auto id : rec.threads()) {
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(id, network->threadId());
  }
}

TEST_P(AdsSimulatedNetwork, FillsOrFailsPerAdUnitId) {
  struct Case {
    const char* config;
    const char* id;
    const char* rewarded;      // the load result of a rewarded ad
    const char* interstitial;  // the completion of a rewarded-interstitial load
  };
  // There is no default entry, so an id outside ad_units has nothing to fall back on and its loads
  // fail.
  const std::string noDefault = R"({ "ad_units": { "fills": {} } })";
  const std::vector<Case> cases = {
      {kUnits, "fills", "loaded", "interstitialLoaded:fills"},
      {kUnits, "errors", "failedToLoad:No fill", "interstitialFailed:No fill"},
      {kUnits, "anything-else", "loaded", "interstitialLoaded:anything-else"},
      {noDefault.c_str(), "fills", "loaded", "interstitialLoaded:fills"},
      {noDefault.c_str(), "unlisted", "failedToLoad:No ad unit configured for id \"unlisted\"",
       "interstitialFailed:No ad unit configured for id \"unlisted\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // A fresh recorder for each case, declared before the network so that it is destroyed after
    // it.
    Recorder r;
    auto network = instant(c.config);
    auto ad = network->createRewardedAd(c.id);
    r.attach(*ad);
    ad->load({});
    std::shared_ptr<RewardedInterstitialAd> inter;
    network->loadRewardedInterstitial(c.id, {}, r.interstitialCompletion(inter));
    ASSERT_TRUE(network->waitIdle());
    // Comparing the whole list also proves that neither load reported twice and that the one
    // started first finished first.
    EXPECT_EQ(r.events(), (Events{c.rewarded, c.interstitial}));
    EXPECT_EQ(ad->isLoaded(), std::string(c.rewarded) == "loaded");
  }
  // The unconfigured id is reported once, not per ad.
  EXPECT_EQ(log.count("\"unlisted\" is not configured"), 1u);
}

TEST_P(AdsSimulatedNetwork, EveryLoadEndsInExactlyOneResult) {
  auto network = manual(kUnits);
  std::vector<std::shared_ptr<RewardedAd>> ads;
  for (int i = 0; i < 10; ++i) {
    // Even numbers fill and odd ones fail. The number becomes the prefix, so each result can be
    // traced to its ad.
    ads.push_back(network->createRewardedAd(i % 2 ? "errors" : "fills"));
    rec.attach(*ads.back(), std::to_string(i) + ":");
  }
  // Half the loads from another thread, as when a handler starts the next one.
  std::thread other([&] {
    for (int i = 0; i < 10; i += 2) ads[i]->load({});
  });
  for (int i = 1; i < 10; i += 2) ads[i]->load({});
  // Joined before ads[0] is loaded again, so its first load is certainly running and the later
  // call is the one refused.
  other.join();
  // A second load while the first runs fails on its own; the first goes on.
  ads[0]->load({});
  // Delivers the refusal, which has no latency, while the ten loads stay pending until half a
  // second has passed on the manual clock.
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), Events{"0:failedToLoad:The ad is already loading"});

  network->advanceTime(10);
  ASSERT_TRUE(network->waitIdle());
  const auto events = rec.events();
  // Ten load results and the one refusal from before. The loop then checks that each ad has its
  // own result exactly once, since the total alone could hide a duplicate and a loss.
  EXPECT_EQ(events.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    const std::string prefix = std::to_string(i) + ":";
    const auto expected = prefix + (i % 2 ? "failedToLoad:No fill" : "loaded");
    EXPECT_EQ(std::count(events.begin(), events.end(), expected), 1) << expected;
  }
}

TEST_P(AdsSimulatedNetwork, ViewerBehaviourDecidesTheEventsAndTheirOrder) {
  struct Case {
    const char* viewer;
    Events rewarded;      // after "loaded"
    Events interstitial;  // after the load completion
  };
  const std::vector<Case> cases = {
      {"watch",
       {"opening", "|", "reward:coins:2", "closed"},
       {"didPresent", "paid:1500:EUR", "|", "reward:coins:2", "didDismiss"}},
      {"close_early",
       {"opening", "|", "closed"},
       {"didPresent", "paid:1500:EUR", "|", "didDismiss"}},
      {"fail_to_show", {"failedToShow:Ad expired", "|"}, {"failedToPresent:Ad expired", "|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewer);
    auto network = manual(std::string(R"({ "default": { "viewer": ")") + c.viewer +
                          R"(", "show_error": "Ad expired", "watch_seconds": 2,
        "reward": { "type": "coins", "amount": 2 },
        "paid": { "micros": 1500, "currency": "EUR" } } })");
    // "|" marks the end of the first burst: the rest waits for watch_seconds.
    auto play = [&](const std::function<void()>& show) {
      show();
      ASSERT_TRUE(network->waitIdle());
      // Stops just short of the 2 seconds of watch_seconds; the step of 0.1 after the mark
      // completes them. An event recorded before "|" therefore did not wait for the viewer, and
      // one after it did.
      network->advanceTime(1.9);
      ASSERT_TRUE(network->waitIdle());
      rec.add("|");
      network->advanceTime(0.1);
      ASSERT_TRUE(network->waitIdle());
    };

    // The recorder is shared by the three cases, so what the previous one left has to go first.
    rec.clear();
    auto ad = network->createRewardedAd("any");
    rec.attach(*ad);
    ad->load({});
    ASSERT_TRUE(network->waitIdle());
    // Drops "loaded", because the expected lists start at the show. The same is done below with
    // the interstitial's completion.
    rec.clear();
    play([&] { ad->show(); });
    EXPECT_EQ(rec.events(), c.rewarded);

    std::shared_ptr<RewardedInterstitialAd> inter;
    network->loadRewardedInterstitial("any", {}, rec.interstitialCompletion(inter));
    ASSERT_TRUE(network->waitIdle());
    ASSERT_NE(inter, nullptr);
    rec.attach(*inter);
    rec.clear();
    play([&] { inter->show(rec.rewardCallback()); });
    EXPECT_EQ(rec.events(), c.interstitial);
  }
}

TEST_P(AdsSimulatedNetwork, AShownAdIsNotLoadedFromTheShowOn) {
  auto network = instant(kUnits);
  auto ad = network->createRewardedAd("fills");
  rec.attach(*ad);
  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  ASSERT_TRUE(ad->isLoaded());

  ad->show();
  // Checked before waitIdle(), so the flag has to change inside show() itself. Otherwise a caller
  // could show the same fill twice before the first event came.
  EXPECT_FALSE(ad->isLoaded()) << "not loaded before any show event arrives";
  ASSERT_TRUE(network->waitIdle());
  EXPECT_FALSE(ad->isLoaded());
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  // The second show() does not throw; it reports its failure as an event, like a show that fails
  // in the viewer.
  EXPECT_EQ(rec.events(), (Events{"loaded", "opening", "reward:coins:2", "closed",
                                  "failedToShow:The ad is not loaded"}));

  // The same object may be filled anew.
  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  EXPECT_TRUE(ad->isLoaded());

  // An interstitial shows once.
  std::shared_ptr<RewardedInterstitialAd> inter;
  network->loadRewardedInterstitial("fills", {}, rec.interstitialCompletion(inter));
  ASSERT_TRUE(network->waitIdle());
  ASSERT_NE(inter, nullptr);
  rec.attach(*inter);
  // A null reward callback is allowed. The ad still presents and is used up, which the next show()
  // relies on.
  inter->show(nullptr);
  ASSERT_TRUE(network->waitIdle());
  rec.clear();
  inter->show(rec.rewardCallback());
  ASSERT_TRUE(network->waitIdle());
  // The message differs from the rewarded ad's "not loaded" because an interstitial comes from a
  // completed load and has no load() call here to fill it again.
  EXPECT_EQ(rec.events(), Events{"failedToPresent:The ad has already been shown"});
}

// Hands every presentation to the test.
class HeldViewer : public AdViewer {
 public:
  void present(std::shared_ptr<AdPresentation> p) override {
    std::lock_guard lock(mutex);
    // Keeping the pointer keeps the show undecided. If it were dropped here, the presentation
    // would end as closed early.
    held.push_back(std::move(p));
  }
  // Hands out the oldest presentation and gives up the viewer's own reference to it, so the caller
  // decides its fate. Null means nothing was presented. The lock is needed because present() may
  // run on the worker thread.
  std::shared_ptr<AdPresentation> take() {
    std::lock_guard lock(mutex);
    if (held.empty()) return nullptr;
    auto p = held.front();
    held.erase(held.begin());
    return p;
  }
  std::mutex mutex;
  std::vector<std::shared_ptr<AdPresentation>> held;
};

TEST_P(AdsSimulatedNetwork, AnInstalledViewerDecidesWhenAndHow) {
  auto network = instant(kUnits);
  auto viewer = std::make_shared<HeldViewer>();
  network->setViewer(viewer);
  auto ad = network->createRewardedAd("fills");
  rec.attach(*ad);

  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  auto p = viewer->take();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->adUnitId(), "fills");
  EXPECT_EQ(p->kind(), AdKind::Rewarded);
  EXPECT_EQ(p->configured().behaviour, ViewerBehaviour::Watch);
  EXPECT_EQ(p->reward().type, "coins");
  EXPECT_EQ(rec.events(), Events{"loaded"}) << "nothing shows until the viewer decides";

  // Resolved later, from the test thread, as a window's overlay would.
  EXPECT_TRUE(p->closedEarly());
  EXPECT_FALSE(p->watched()) << "a presentation resolves once";
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"loaded", "opening", "closed"}));
  // Resolving from the test thread only queues the events; they still arrive on the delivery
  // thread.
  for (auto id : rec.threads()) EXPECT_EQ(id, deliveryThread(*network));

  // A presentation dropped unresolved counts as closed early.
  rec.clear();
  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  // The temporary takes over the viewer's reference, and reset() lets it go without an answer.
  viewer->take().reset();
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"loaded", "opening", "closed"}));

  // The interstitial's reward callback follows the viewer too.
  rec.clear();
  std::shared_ptr<RewardedInterstitialAd> inter;
  network->loadRewardedInterstitial("fills", {}, rec.interstitialCompletion(inter));
  ASSERT_TRUE(network->waitIdle());
  ASSERT_NE(inter, nullptr);
  // The recorder is not attached to this interstitial, so the list below holds only the load
  // completion and the reward callback.
  inter->show(rec.rewardCallback());
  ASSERT_TRUE(network->waitIdle());
  p = viewer->take();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind(), AdKind::RewardedInterstitial);
  EXPECT_TRUE(p->watched());
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"interstitialLoaded:fills", "reward:coins:2"}));

  // Null restores the config's viewer.
  rec.clear();
  network->setViewer(nullptr);
  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"loaded", "opening", "reward:coins:2", "closed"}));
}

TEST_P(AdsSimulatedNetwork, NextViewerBehaviourOverridesOneShowOnly) {
  auto network = instant(kUnits);
  auto viewer = std::make_shared<HeldViewer>();
  network->setViewer(viewer);
  auto ad = network->createRewardedAd("fills");
  rec.attach(*ad);

  network->setNextViewerBehaviour(ViewerOutcome::closeEarly());
  network->setNextViewerBehaviour(ViewerOutcome::failToShow("scripted"));  // replaces
  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  // The override is applied before the viewer is asked, so no presentation reaches it.
  EXPECT_EQ(viewer->take(), nullptr) << "the override wins over the installed viewer";
  EXPECT_EQ(rec.events(), (Events{"loaded", "failedToShow:scripted"}));

  rec.clear();
  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  auto p = viewer->take();
  ASSERT_NE(p, nullptr) << "the next show is the viewer's again";
  // Settles the show, so that nothing from this ad is left open when the recorder is cleared.
  p->watched();
  ASSERT_TRUE(network->waitIdle());

  // A show that cannot present does not use the override up.
  rec.clear();
  network->setNextViewerBehaviour(ViewerOutcome::closeEarly());
  // The ad was used up by the show above, so this one fails at once while the override is set.
  ad->show();
  // With the config's viewer back, a show would normally be watched and give a reward. The list
  // below has "closed" without a reward, which shows that the override outlasted the failed show.
  network->setViewer(nullptr);
  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(),
            (Events{"failedToShow:The ad is not loaded", "loaded", "opening", "closed"}));
}

TEST_P(AdsSimulatedNetwork, DetachedHandlersGetNothingMore) {
  auto network = manual(R"({ "default": { "load_latency": 1, "watch_seconds": 1 } })");
  auto ad = network->createRewardedAd("any");
  auto tokens = rec.attach(*ad);
  ad->load({});
  // The load is due at 1 second and the clock has not moved, so the handlers go before its result
  // can be delivered.
  Recorder::detach(*ad, tokens);
  network->advanceTime(1);
  ASSERT_TRUE(network->waitIdle());
  EXPECT_TRUE(rec.events().empty());
  EXPECT_TRUE(ad->isLoaded()) << "the load itself went on";

  // Detached between opening and the reward.
  tokens = rec.attach(*ad);
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  // At this point the ad is open, and its reward and close are due in 1 second. Only "opening" may
  // remain in the record.
  Recorder::detach(*ad, tokens);
  network->advanceTime(1);
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), Events{"opening"});
}

TEST_P(AdsSimulatedNetwork, DestroyingAnAdWithEventsPendingIsSafe) {
  auto network = manual(R"({ "default": { "load_latency": 1, "watch_seconds": 1 } })");
  auto loading = network->createRewardedAd("any");
  auto showing = network->createRewardedAd("any");
  rec.attach(*loading, "loading:");
  rec.attach(*showing, "showing:");
  // Loaded first, so that at 1 second this ad can be shown while the other one is still loading.
  showing->load({});
  network->advanceTime(1);
  ASSERT_TRUE(network->waitIdle());
  loading->load({});
  showing->show();
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"showing:loaded", "showing:opening"}));

  // Two kinds of pending work are cut off here, both due at 2 seconds: the load of one ad, and the
  // reward and close of the other.
  loading->destroy();
  showing->destroy();
  loading->load({});  // ignored once destroyed
  showing->show();
  // Taken before the resets, since weak pointers do not keep the ads alive and so reveal whether
  // the network still holds them.
  std::weak_ptr<RewardedAd> watchLoading = loading, watchShowing = showing;
  loading.reset();
  showing.reset();
  // Moves the clock past both due times. Nothing may be recorded, and the network has no more
  // reason to keep the ads.
  network->advanceTime(5);
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"showing:loaded", "showing:opening"}));
  EXPECT_TRUE(watchLoading.expired()) << "the network let go once nothing was pending";
  EXPECT_TRUE(watchShowing.expired());
}

// The ad manager's load chain: when one id fails, its handler (on the network
// thread) detaches from the failed ad, destroys it and loads the next id.
TEST_P(AdsSimulatedNetwork, AHandlerMayDetachDestroyAndLoadAnew) {
  auto network = instant(R"({ "ad_units": {
      "a": { "error": "No fill" }, "b": { "error": "Timeout" }, "c": {} } })");
  struct Chain {
    SimulatedAdNetwork* network = nullptr;
    Recorder* rec = nullptr;
    std::vector<std::string> ids{"a", "b", "c"};
    size_t index = 0;
    std::shared_ptr<RewardedAd> ad;
    AdEventToken loaded, failed;
    std::vector<std::weak_ptr<RewardedAd>> used;

    void start() {
      // On a later call this runs inside the failed ad's own handler, so unsubscribe() and
      // destroy() must work while that ad is still delivering.
      if (ad) {
        ad->loaded.unsubscribe(loaded);
        ad->failedToLoad.unsubscribe(failed);
        ad->destroy();
      }
      // Replaces the chain's only owning pointer to the failed ad. The list below keeps weak
      // pointers, which would otherwise hide a leak.
      ad = network->createRewardedAd(ids[index]);
      used.push_back(ad);
      loaded = ad->loaded.subscribe([this](RewardedAd& s) { rec->add("loaded:" + s.adUnitId()); });
      failed = ad->failedToLoad.subscribe([this](RewardedAd& s, const AdError& e) {
        rec->add("failed:" + s.adUnitId() + ":" + e.message);
        // Must stay the last statement: start() unsubscribes this very handler and releases its
        // ad, so neither may be touched afterwards.
        if (++index < ids.size()) start();
      });
      ad->load({});
    }
  } chain;
  chain.network = network.get();
  chain.rec = &rec;

  // The first start() runs here and the later ones inside deliveries. Each load is queued before
  // the handler that asked for it returns, so one waitIdle() covers the whole chain: "a" fails,
  // index 1 loads "b", which fails, and index 2 loads "c", which fills.
  chain.start();
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"failed:a:No fill", "failed:b:Timeout", "loaded:c"}));
  EXPECT_TRUE(chain.ad->isLoaded());
  EXPECT_TRUE(chain.used[0].expired()) << "the failed ads are released";
  EXPECT_TRUE(chain.used[1].expired());
}

TEST_P(AdsSimulatedNetwork, ShutdownWithEventsPendingIsCleanAndPrompt) {
  // Counts who still holds the callbacks: each lambda below copies this pointer, so a destroyed
  // lambda lowers the count.
  auto sentinel = std::make_shared<int>(0);
  std::weak_ptr<int> watch = sentinel;
  std::shared_ptr<RewardedAd> survivor;
  std::atomic<int> calls = 0;
  const auto started = std::chrono::steady_clock::now();
  {
    // An hour of latency keeps the requests pending until the network is destroyed at the end of
    // this block.
    SimulatedAdNetwork network(config(R"({ "init_latency": 3600,
        "default": { "load_latency": 3600 } })"),
                               log, options(1, false));
    network.initialize([&calls, sentinel](const InitStatus&) { ++calls; });
    network.loadRewardedInterstitial("any", {}, [&calls, sentinel](auto, auto) { ++calls; });
    survivor = network.createRewardedAd("any");
    survivor->loaded.subscribe([&calls, sentinel](RewardedAd&) { ++calls; });
    survivor->load({});
    // Leaves three references: the init callback, the interstitial completion and the handler on
    // the surviving ad.
    sentinel.reset();
  }
  // The destructor runs inside the measured span and must not wait out the hour.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_EQ(calls, 0);
  // The network released two of the three references. The last one belongs to the ad's own event
  // and goes when the ad does.
  EXPECT_EQ(watch.use_count(), 1) << "undelivered completions are released; the handler stays";
  survivor.reset();
  EXPECT_TRUE(watch.expired());
}

TEST_P(AdsSimulatedNetwork, AnAdOutlivingItsNetworkIgnoresItsCalls) {
  std::shared_ptr<RewardedAd> ad;
  {
    auto network = instant(kUnits);
    ad = network->createRewardedAd("fills");
    rec.attach(*ad);
    ad->load({});
    ASSERT_TRUE(network->waitIdle());
  }
  // The loaded state lives in the ad and survives the network. The three calls after it do
  // nothing, and not even a failure event is recorded.
  EXPECT_TRUE(ad->isLoaded());
  ad->show();
  ad->load({});
  ad->destroy();
  EXPECT_EQ(rec.events(), Events{"loaded"});
}

TEST_P(AdsSimulatedNetwork, ManualTimeDeliversWhenDueAndScalesLatencies) {
  // Scale 2: init after 2 s, loads after 1 s.
  auto network = manual(R"({ "init_latency": 1, "default": { "load_latency": 0.5 } })", 2);
  network->initialize([&](const InitStatus& s) { rec.add(s.ready ? "init" : "init not ready"); });
  auto first = network->createRewardedAd("first");
  auto second = network->createRewardedAd("second");
  rec.attach(*first, "first:");
  rec.attach(*second, "second:");
  // The second load starts inside the first's loaded handler.
  first->loaded.subscribe([&](RewardedAd&) { second->load({}); });
  // With the scaled latencies this load is due at 1 second, init at 2, and the second load,
  // started at 1, also at 2.
  first->load({});

  network->advanceTime(0.99);
  ASSERT_TRUE(network->waitIdle());
  EXPECT_TRUE(rec.events().empty());
  network->advanceTime(0.01);
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), Events{"first:loaded"});
  network->advanceTime(0.99);
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), Events{"first:loaded"});
  network->advanceTime(0.01);
  ASSERT_TRUE(network->waitIdle());
  // Both are due at the same moment, and init, which was asked for earlier, is expected first.
  EXPECT_EQ(rec.events(), (Events{"first:loaded", "init", "second:loaded"}));
  EXPECT_DOUBLE_EQ(network->now(), 2);

  // One long step: the chained load counts from its delivery (t = 3), not
  // from the end of the step, so both arrive within it.
  rec.clear();
  // The clock stands at 2, so the first load arrives at 3 and the chained one at 4. The clock
  // still ends at 12, the full length of the step.
  first->load({});
  network->advanceTime(10);
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"first:loaded", "second:loaded"}));
  EXPECT_DOUBLE_EQ(network->now(), 12);

  rec.clear();
  network->setLatencyScale(0);
  first->load({});
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"first:loaded", "second:loaded"}))
      << "scale 0 delivers without advancing";
}

TEST_F(AdsSimulatedNetworkThread, RealTimeDeliversInOrderOfLatency) {
  SimulatedAdNetwork network(
      config(R"({ "ad_units": { "slow": { "load_latency": 0.02 }, "quick": {} } })"), log);
  auto slow = network.createRewardedAd("slow");
  auto quick = network.createRewardedAd("quick");
  rec.attach(*slow, "slow:");
  rec.attach(*quick, "quick:");
  slow->load({});
  quick->load({});
  // In real time waitIdle() also waits for the load that is not due yet. The slow ad was asked for
  // first, so delivery in order of the calls would give the opposite list.
  ASSERT_TRUE(network.waitIdle());
  EXPECT_EQ(rec.events(), (Events{"quick:loaded", "slow:loaded"}));
}

TEST_P(AdsSimulatedNetwork, AThrowingHandlerIsLoggedAndTheNetworkGoesOn) {
  auto network = instant(kUnits);
  auto ad = network->createRewardedAd("fills");
  // Subscribed before the recorder, so it runs first. Its exception ends the round for this event,
  // which is why "loaded" is missing from the expected list although the ad did load and can be
  // shown.
  ad->loaded.subscribe([](RewardedAd&) { throw std::runtime_error("boom"); });
  rec.attach(*ad);
  // Starts at -1 to tell a handler that never ran from one whose waitIdle() returned false, stored
  // as 0, or true, stored as 1.
  std::atomic<int> waitedOnItsOwnThread = -1;
  ad->opening.subscribe([&](RewardedAd&) { waitedOnItsOwnThread = network->waitIdle(); });
  ad->load({});
  ASSERT_TRUE(network->waitIdle());
  EXPECT_TRUE(log.contains("an ads callback threw: boom"));
  ad->show();
  ASSERT_TRUE(network->waitIdle());
  EXPECT_EQ(rec.events(), (Events{"opening", "reward:coins:2", "closed"}));
  EXPECT_EQ(waitedOnItsOwnThread, 0) << "waitIdle() on the network thread returns at once";
}

TEST_F(AdsSimulatedNetworkThread, BadTimeSettingsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One scale below zero, one that is not a number and one too large. NaN needs its own row
  // because it compares false with both bounds.
  for (double scale : {-1.0, nan, 1e9}) {
    EXPECT_THROW(SimulatedAdNetwork(AdNetworkConfig{}, log, {scale, false}), std::invalid_argument)
        << scale;
  }
  auto real = instant("{}");
  EXPECT_THROW(real->setLatencyScale(-0.5), std::invalid_argument);
  // Moving the clock of a real-time network is a wrong call and gives logic_error, while a bad
  // value gives invalid_argument.
  EXPECT_THROW(real->advanceTime(1), std::logic_error);
  auto manualNet = manual("{}");
  for (double step : {-1.0, nan, std::numeric_limits<double>::infinity()})
    EXPECT_THROW(manualNet->advanceTime(step), std::invalid_argument) << step;
  // The refused steps must leave the clock untouched.
  EXPECT_DOUBLE_EQ(manualNet->now(), 0);
  // Without a worker nothing would ever move a real-time clock.
  EXPECT_THROW(SimulatedAdNetwork(AdNetworkConfig{}, log, {1, false, false}),
               std::invalid_argument);
}

// The frame driver delivers only when the frame asks, on the frame's thread;
// a call never delivers what it causes, even at no latency.
TEST_F(AdsSimulatedNetworkThread, WithoutAWorkerTheFrameDeliversAndNothingElse) {
  SimulatedAdNetwork network(config(kUnits), log, {0, true, false});
  // No worker exists, so the id is the default one, which belongs to no running thread.
  EXPECT_EQ(network.threadId(), std::thread::id());
  network.initialize([&](const InitStatus&) { rec.add("init"); });
  auto ad = network.createRewardedAd("fills");
  rec.attach(*ad);
  ad->load({});
  EXPECT_TRUE(rec.events().empty());
  // A step of zero moves no time but still delivers what is due.
  network.advanceTime(0);
  EXPECT_EQ(rec.events(), (Events{"init", "loaded"}));
  ad->show();
  EXPECT_EQ(rec.events().size(), 2u) << "nothing inside show()";
  // Without a worker, waitIdle() does the delivering itself and goes on through the whole show,
  // from opening to closed.
  ASSERT_TRUE(network.waitIdle());
  EXPECT_EQ(rec.events(), (Events{"init", "loaded", "opening", "reward:coins:2", "closed"}));
  for (auto id : rec.threads()) EXPECT_EQ(id, std::this_thread::get_id());
}

// --- Config -----------------------------------------------------------------

TEST(AdsNetworkConfig, ReadsEveryKey) {
  const auto c = AdNetworkConfig::fromJson(R"({
    // comments are allowed
    "init_latency": 0.25,
    "default": { "load_latency": 0.5, "viewer": "close_early" },
    "ad_units": {
      "full": { "fill": true, "load_latency": 1.5, "viewer": "fail_to_show",
                "show_error": "Expired", "watch_seconds": 3,
                "reward": { "type": "coins", "amount": 2.5 },
                "paid": { "micros": 1200, "currency": "EUR" } },
      "none": { "error": "No fill" },
      "quiet": { "fill": false }
    }
  })",
                                           "test.json");
  EXPECT_DOUBLE_EQ(c.initLatency, 0.25);
  ASSERT_TRUE(c.defaultUnit.has_value());
  EXPECT_EQ(c.defaultUnit->viewer.behaviour, ViewerBehaviour::CloseEarly);
  const AdUnitConfig& full = c.units.at("full");
  EXPECT_TRUE(full.fill);
  EXPECT_DOUBLE_EQ(full.loadLatency, 1.5);
  // The viewer name and "show_error" are read into one outcome, with the text as its error.
  EXPECT_EQ(full.viewer, ViewerOutcome::failToShow("Expired"));
  EXPECT_DOUBLE_EQ(full.watchSeconds, 3);
  EXPECT_EQ(full.reward.type, "coins");
  EXPECT_DOUBLE_EQ(full.reward.amount, 2.5);
  EXPECT_EQ(full.paid.micros, 1200);
  EXPECT_EQ(full.paid.currency, "EUR");
  // An "error" by itself turns filling off, with no "fill" key needed. The reverse holds for
  // "quiet", where "fill": false supplies the text "No fill".
  EXPECT_FALSE(c.units.at("none").fill);
  EXPECT_EQ(c.units.at("none").error, "No fill");
  EXPECT_FALSE(c.units.at("quiet").fill);
  EXPECT_EQ(c.units.at("quiet").error, "No fill");

  // unitFor() returns a pointer into the config and not a copy, so the result is valid only as
  // long as the config is.
  EXPECT_EQ(c.unitFor("full"), &full);
  EXPECT_EQ(c.unitFor("unlisted"), &*c.defaultUnit);
  // Without a default an unknown id gives null, which callers have to handle.
  EXPECT_EQ(AdNetworkConfig::fromJson("{}", "empty.json").unitFor("unlisted"), nullptr);
}

TEST(AdsNetworkConfig, TheSampleConfigFillsByDefault) {
  const auto c = AdNetworkConfig::fromFile(std::string(ORV_SOURCE_DATA_DIR) + "/ads.json");
  ASSERT_TRUE(c.defaultUnit.has_value());
  EXPECT_TRUE(c.defaultUnit->fill);
  EXPECT_DOUBLE_EQ(c.defaultUnit->loadLatency, 0.5);
  EXPECT_EQ(c.defaultUnit->viewer.behaviour, ViewerBehaviour::Watch);
  // The sample has to offer both outcomes, so that a game running on it can meet a failed load as
  // well as a filled one.
  int filling = 0, failing = 0;
  for (const auto& [id, unit] : c.units) (unit.fill ? filling : failing)++;
  EXPECT_GE(filling, 1);
  EXPECT_GE(failing, 1);
  for (const auto& [id, unit] : c.units) {
    if (!unit.fill) {
      EXPECT_EQ(unit.error, "No fill") << id;
    }
  }
}

TEST(AdsNetworkConfig, BadConfigsNameTheFileAndTheKey) {
  struct Case {
    const char* json;
    const char* key;      // as the message names it
    const char* problem;  // part of the message
  };
  // The rows go from broken text through wrong types to values out of range. Nested keys are named
  // by their full path, such as ad_units["x"].load_latency; text that cannot be parsed has no key,
  // so "malformed JSON" takes its place. 18446744073709551615 is the largest unsigned 64-bit
  // number and does not fit a signed one. A unit with both "fill": true and an "error" contradicts
  // itself and is refused.
  const std::vector<Case> cases = {
      {"{ \"init_latency\": ", "malformed JSON", "line 1"},
      {"{ \"init_latency\":\n 1e400 }", "malformed JSON", "line 2, column 2: number out of range"},
      {"[]", "top level", "got an array"},
      {R"({ "init_latency": "fast" })", "init_latency", "expected a number of seconds"},
      {R"({ "init_latency": -1 })", "init_latency", "must not be negative"},
      {R"({ "init_latency": 1e9 })", "init_latency", "at most 3600"},
      {R"({ "latency": 1 })", "latency", "unknown key"},
      {R"({ "default": 5 })", "default", "expected an object"},
      {R"({ "ad_units": [] })", "ad_units", "expected an object"},
      {R"({ "ad_units": { "": {} } })", "ad_units[\"\"]", "must not be empty"},
      {R"({ "ad_units": { "x": "fill" } })", "ad_units[\"x\"]", "expected an object"},
      {R"({ "ad_units": { "x": { "load_latency": -0.5 } } })", "ad_units[\"x\"].load_latency",
       "must not be negative"},
      {R"({ "ad_units": { "x": { "load_latency": null } } })", "ad_units[\"x\"].load_latency",
       "got null"},
      {R"({ "ad_units": { "x": { "fill": "yes" } } })", "ad_units[\"x\"].fill",
       "expected true or false"},
      {R"({ "ad_units": { "x": { "fill": true, "error": "No fill" } } })", "ad_units[\"x\"].error",
       "fills"},
      {R"({ "ad_units": { "x": { "error": 404 } } })", "ad_units[\"x\"].error",
       "expected a string"},
      {R"({ "default": { "viewer": "skip" } })", "default.viewer", "\"watch\""},
      {R"({ "default": { "viewer": true } })", "default.viewer", "expected a string"},
      {R"({ "default": { "watch_seconds": -2 } })", "default.watch_seconds",
       "must not be negative"},
      {R"({ "default": { "reward": { "amount": "1" } } })", "default.reward.amount",
       "expected a number >= 0"},
      {R"({ "default": { "reward": { "amount": -1 } } })", "default.reward.amount",
       "expected a number >= 0"},
      {R"({ "default": { "reward": { "type": "" } } })", "default.reward.type",
       "must not be empty"},
      {R"({ "default": { "reward": { "kind": "x" } } })", "default.reward.kind", "unknown key"},
      {R"({ "default": { "paid": { "micros": 1.5 } } })", "default.paid.micros",
       "expected a whole number"},
      {R"({ "default": { "paid": { "micros": -3 } } })", "default.paid.micros",
       "expected a whole number"},
      {R"({ "default": { "paid": { "micros": 18446744073709551615 } } })", "default.paid.micros",
       "expected a whole number"},
      {R"({ "default": { "paid": { "currency": "" } } })", "default.paid.currency",
       "must not be empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      AdNetworkConfig::fromJson(c.json, "bad.json");
      // Records the failure without returning, unlike FAIL(), so the remaining rows are still
      // tried.
      ADD_FAILURE() << "accepted";
    } catch (const AdsConfigError& e) {
      const std::string message = e.what();
      // The name passed to fromJson() has to come first, so that the reader knows which file to
      // open.
      EXPECT_TRUE(message.starts_with("bad.json: ")) << message;
      EXPECT_NE(message.find(c.key), std::string::npos) << message;
      EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
  }
}

TEST(AdsNetworkConfig, FileProblemsNameTheFile) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::path(::testing::TempDir()) /
                   ("orv-ads-config-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto malformed = dir / "malformed.json";
  // The temporary stream is closed when this statement ends, so the text is on file before
  // fromFile() reads it. It is valid JSON with a bad value, which tests that a key error also
  // carries the path.
  std::ofstream(malformed) << "{ \"default\": { \"load_latency\": -1 } }";

  struct Case {
    std::filesystem::path path;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {dir / "missing.json", "does not exist"},
      {dir, "not a regular file"},
      {malformed, "default.load_latency: must not be negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    try {
      AdNetworkConfig::fromFile(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const AdsConfigError& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with(c.path.string() + ": ")) << message;
      EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
  }
  // Reached even when a row fails, because the checks in the loop do not return early.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
