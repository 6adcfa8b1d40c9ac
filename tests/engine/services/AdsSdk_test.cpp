/*
 * Pins down what code using the ads interface may rely on, and what the test double offers in
 * place of a real SDK. The event tests come first, since ads report through events: handlers run
 * in order, a token detaches its handler once, and unsubscribe waits for a call running on another
 * thread. Requests are then checked as fixed copies of their builder's state. The remaining tests
 * drive the double from both sides: the ad interface loads and shows, while the test's own handle
 * delivers results when the test chooses, so nothing here waits for a network.
 */
#include "engine/services/AdsSdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TestAdsSdk.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// --- AdEvent ----------------------------------------------------------------

TEST(AdsEvent, HandlersRunInOrderAndDetachOneByOne) {
  AdEvent<int> event;
  // A second event of the same type, so the compiler accepts a's token there and the refusal has
  // to come at run time.
  AdEvent<int> other;
  std::string calls;
  auto a = event.subscribe([&](int n) { calls += "a" + std::to_string(n); });
  auto b = event.subscribe([&](int n) { calls += "b" + std::to_string(n); });
  auto c = event.subscribe([&](int n) { calls += "c" + std::to_string(n); });
  event.raise(1);
  EXPECT_EQ(calls, "a1b1c1");

  EXPECT_TRUE(event.unsubscribe(b));
  EXPECT_FALSE(event.unsubscribe(b)) << "a token detaches once";
  EXPECT_FALSE(other.unsubscribe(a)) << "a token belongs to its own event";
  // A token that was never handed out matches no handler, and detaching it reports false.
  EXPECT_FALSE(event.unsubscribe(AdEventToken{}));
  EXPECT_EQ(event.handlerCount(), 2u);

  calls.clear();
  event.raise(2);
  EXPECT_EQ(calls, "a2c2");
  EXPECT_TRUE(event.unsubscribe(a));
  EXPECT_TRUE(event.unsubscribe(c));
  event.raise(3);
  EXPECT_EQ(calls, "a2c2");
}

TEST(AdsEvent, ChangesDuringARaiseApplyFromTheNextHandlerOn) {
  AdEvent<> event;
  std::vector<std::string> calls;
  AdEventToken self, later, added;
  // The tokens are captured by reference because they are assigned after the lambdas are made. By
  // the time of the first raise, self and later are both set.
  self = event.subscribe([&] {
    calls.push_back("self");
    event.unsubscribe(self);   // detaching itself must not wait for itself
    event.unsubscribe(later);  // a later handler of this raise is skipped
    added = event.subscribe([&] { calls.push_back("added"); });
  });
  later = event.subscribe([&] { calls.push_back("later"); });

  // This raise runs self, which drops itself and later and adds a new handler. The new one is not
  // called until the next raise, though it joined during this one.
  event.raise();
  EXPECT_EQ(calls, std::vector<std::string>{"self"});
  // The handler added above is the sole one left, so the list gains a single entry.
  event.raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "added"}));
}

TEST(AdsEvent, AThrowingHandlerLeavesTheEventUsable) {
  AdEvent<> event;
  // The exception has to travel out of raise() to its caller, not be swallowed on the way.
  auto token = event.subscribe([] { throw std::runtime_error("boom"); });
  EXPECT_THROW(event.raise(), std::runtime_error);
  // Would hang if the throw had left the handler marked as running.
  EXPECT_TRUE(event.unsubscribe(token));
}

TEST(AdsEvent, UnsubscribeWaitsForTheHandlerRunningOnAnotherThread) {
  AdEvent<> event;
  // Atomics, since three threads share them: entered says the handler is running, release lets it
  // finish, detached says unsubscribe has returned.
  std::atomic<bool> entered = false, release = false, detached = false;
  auto token = event.subscribe([&] {
    entered = true;
    while (!release) std::this_thread::yield();
  });
  std::thread raiser([&] { event.raise(); });
  while (!entered) std::this_thread::yield();

  // Starts after entered is set, so the handler is certain to be in mid-call when unsubscribe
  // begins.
  std::thread detacher([&] {
    event.unsubscribe(token);
    detached = true;
  });
  // Gives the other thread time to get into unsubscribe, and to return too early if it did not
  // wait.
  std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(detached) << "unsubscribe returned while its handler was still running";
  // Must come before the joins: the handler spins until it is set, and the detacher in turn waits
  // for the handler.
  release = true;
  raiser.join();
  detacher.join();
  EXPECT_TRUE(detached);
}

// What a handler captured may be freed as soon as unsubscribe returns; the
// sanitizers catch a call that slips through after that.
TEST(AdsEvent, CapturesMayBeFreedOnceDetachedWhileAnotherThreadRaises) {
  AdEvent<int> event;
  std::atomic<bool> stop = false;
  std::thread raiser([&] {
    while (!stop) event.raise(1);
  });
  for (int i = 0; i < 300; ++i) {
    // On the heap, so that a late write through raw touches freed memory, which the sanitizers can
    // report.
    auto counter = std::make_unique<int>(0);
    int* raw = counter.get();
    auto token = event.subscribe([raw](int n) { *raw += n; });
    // Offers the raising thread a chance to be inside the handler when the detaching starts.
    std::this_thread::yield();
    ASSERT_TRUE(event.unsubscribe(token));
    // Frees the counter while the other thread goes on raising. This is correct only after
    // unsubscribe has returned, as the handler writes through raw.
    counter.reset();
  }
  stop = true;
  raiser.join();
  EXPECT_EQ(event.handlerCount(), 0u);
}

// --- AdRequest --------------------------------------------------------------

TEST(AdsRequest, ExtrasKeepTheirOrderAndALaterValueReplacesAnEarlierOne) {
  // A request made directly and one from an untouched builder are both empty.
  EXPECT_TRUE(AdRequest().extras().empty());
  EXPECT_TRUE(AdRequest::Builder().build().extras().empty());

  AdRequest::Builder builder;
  builder.addExtra("npa", "0").addExtra("tag", "a");
  // Built before npa changes. The same builder is then used again, which shows that build() hands
  // out a copy.
  const AdRequest first = builder.build();
  builder.addExtra("npa", "1");
  const AdRequest second = builder.build();

  EXPECT_EQ(first.extras(), (std::vector<AdExtra>{{"npa", "0"}, {"tag", "a"}}));
  EXPECT_EQ(second.extras(), (std::vector<AdExtra>{{"npa", "1"}, {"tag", "a"}}))
      << "a repeated key replaces the value in place";
  EXPECT_EQ(first.extra("npa"), "0") << "a built request does not change with its builder";
  // A missing key gives no value at all, so it can be told from a key whose value is empty.
  EXPECT_EQ(second.extra("missing"), std::nullopt);
}

// --- TestAdsSdk -------------------------------------------------------------

// Records the events of one ad with their sender.
struct Recorder {
  // The three lists grow together in add(), so index i describes the same event in each of them.
  std::vector<std::string> events;
  std::vector<const void*> senders;
  std::vector<std::thread::id> threads;

  void add(const void* sender, std::string event) {
    events.push_back(std::move(event));
    senders.push_back(sender);
    threads.push_back(std::this_thread::get_id());
  }

  // Returns the tokens in the order subscribed, from loaded at 0 to closed at 5, which callers use
  // to detach them. The handlers hold this, so the recorder must stay alive and in place while
  // they are attached.
  std::vector<AdEventToken> attach(RewardedAd& ad) {
    return {
        ad.loaded.subscribe([this](RewardedAd& s) { add(&s, "loaded"); }),
        ad.failedToLoad.subscribe(
            [this](RewardedAd& s, const AdError& e) { add(&s, "failedToLoad:" + e.message); }),
        ad.opening.subscribe([this](RewardedAd& s) { add(&s, "opening"); }),
        ad.failedToShow.subscribe(
            [this](RewardedAd& s, const AdError& e) { add(&s, "failedToShow:" + e.message); }),
        ad.userEarnedReward.subscribe([this](RewardedAd& s, const Reward& r) {
          // The cast to int keeps the text short: an amount of 3 reads as reward:coins:3, without
          // decimals.
          add(&s, "reward:" + r.type + ":" + std::to_string(int(r.amount)));
        }),
        ad.closed.subscribe([this](RewardedAd& s) { add(&s, "closed"); }),
    };
  }
};

TEST(AdsTestDouble, RecordsAdsLoadsShowsAndDestroys) {
  TestAdsSdk sdk;
  auto first = sdk.createRewardedAd("unit-a");
  auto second = sdk.createRewardedAd("unit-b");
  first->load(AdRequest::Builder().addExtra("npa", "0").build());
  first->load(AdRequest::Builder().addExtra("npa", "1").build());
  second->show();
  // A destroyed ad stays on record, so its counts can still be read below.
  second->destroy();

  EXPECT_EQ(sdk.adCount(), 2u);
  EXPECT_EQ(sdk.adUnitIds(), (std::vector<std::string>{"unit-a", "unit-b"}));
  EXPECT_EQ(&sdk.ad(0), first.get());
  EXPECT_EQ(&sdk.lastAd(), second.get());

  ASSERT_EQ(sdk.ad(0).loadCount(), 2u);
  EXPECT_EQ(sdk.ad(0).loads()[0].extras(), (std::vector<AdExtra>{{"npa", "0"}}));
  EXPECT_EQ(sdk.ad(0).lastRequest().extra("npa"), "1");
  EXPECT_EQ(sdk.ad(0).showCount(), 0u);
  EXPECT_FALSE(sdk.ad(0).destroyed());
  EXPECT_EQ(sdk.ad(1).showCount(), 1u);
  EXPECT_TRUE(sdk.ad(1).destroyed());

  // Three ways to ask for what is not there: an index past the two ads, the last request of an ad
  // that was shown but not loaded, and the last ad of a new SDK.
  EXPECT_THROW(sdk.ad(2), std::out_of_range);
  EXPECT_THROW(sdk.ad(1).lastRequest(), std::out_of_range);
  EXPECT_THROW(TestAdsSdk().lastAd(), std::out_of_range);
}

TEST(AdsTestDouble, IsLoadedFollowsDeliveredResultsAndShow) {
  TestAdsSdk sdk;
  auto ad = sdk.createRewardedAd("unit");
  // The same ad from the other side: ad is what the game would hold, test is where its results are
  // delivered.
  auto& test = sdk.lastAd();
  struct Step {
    std::function<void()> act;
    bool loaded;
    const char* what;
  };
  // The steps run on one ad and build on each other, so their order matters. A delivered load sets
  // the flag; showing, loading again and destroying each clear it.
  const std::vector<Step> steps = {
      {[&] { ad->load({}); }, false, "load"},
      {[&] { test.deliverLoaded(); }, true, "loaded"},
      {[&] { ad->show(); }, false, "show: a shown ad is used up"},
      {[&] { test.deliverLoaded(); }, true, "loaded again"},
      {[&] { ad->load({}); }, false, "a new load"},
      {[&] { test.deliverFailedToLoad("No fill"); }, false, "failed"},
      {[&] { test.deliverLoaded(); }, true, "loaded once more"},
      {[&] { ad->destroy(); }, false, "destroy"},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(ad->isLoaded(), step.loaded) << step.what;
  }
}

TEST(AdsTestDouble, DeliversEventsSynchronouslyWithTheSenderUntilDetached) {
  TestAdsSdk sdk;
  auto ad = sdk.createRewardedAd("unit");
  auto& test = sdk.lastAd();
  Recorder rec;
  auto tokens = rec.attach(*ad);
  EXPECT_EQ(test.handlerCount(), 6u);

  // No load() came before this: the double delivers when told to, whatever the ad has been asked
  // for.
  test.deliverLoaded();
  EXPECT_EQ(rec.events.size(), 1u) << "delivered before the call returns";
  test.deliverFailedToLoad("No fill");
  test.deliverOpening();
  test.deliverFailedToShow("Expired");
  test.deliverReward({"coins", 3});
  test.deliverClosed();
  EXPECT_EQ(rec.events,
            (std::vector<std::string>{"loaded", "failedToLoad:No fill", "opening",
                                      "failedToShow:Expired", "reward:coins:3", "closed"}));
  for (size_t i = 0; i < rec.events.size(); ++i) {
    EXPECT_EQ(rec.senders[i], ad.get()) << rec.events[i];
    // Handlers run on the thread that delivers, so the test needs no locks or waiting.
    EXPECT_EQ(rec.threads[i], std::this_thread::get_id()) << rec.events[i];
  }

  EXPECT_TRUE(ad->loaded.unsubscribe(tokens[0]));
  EXPECT_TRUE(ad->failedToLoad.unsubscribe(tokens[1]));
  EXPECT_TRUE(ad->opening.unsubscribe(tokens[2]));
  EXPECT_TRUE(ad->failedToShow.unsubscribe(tokens[3]));
  EXPECT_TRUE(ad->userEarnedReward.unsubscribe(tokens[4]));
  EXPECT_TRUE(ad->closed.unsubscribe(tokens[5]));
  EXPECT_EQ(test.handlerCount(), 0u);
  test.deliverReward();
  test.deliverClosed();
  // Still the six from before: the last two deliveries found no handler attached.
  EXPECT_EQ(rec.events.size(), 6u);
}

TEST(AdsTestDouble, InitialisationsCompleteOldestFirstAndOnce) {
  TestAdsSdk sdk;
  std::vector<std::string> calls;
  sdk.initialize([&](const InitStatus&) { calls.push_back("first"); });
  sdk.initialize([&](const InitStatus& s) { calls.push_back("second:" + s.description); });
  EXPECT_EQ(sdk.initializeCount(), 2u);
  EXPECT_EQ(sdk.pendingInitCount(), 2u);
  EXPECT_TRUE(calls.empty()) << "nothing completes until the test says so";

  EXPECT_TRUE(sdk.completeInit());
  EXPECT_TRUE(sdk.completeInit({true, "ok"}));
  // Two initialisations were queued and both are done, so a third completion finds nothing and
  // returns false.
  EXPECT_FALSE(sdk.completeInit());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second:ok"}));
  EXPECT_EQ(sdk.pendingInitCount(), 0u);
}

TEST(AdsTestDouble, EachInterstitialLoadCompletesExactlyOnce) {
  TestAdsSdk sdk;
  std::vector<std::string> results;
  // A load reports either an ad or an error. When the ad is null the error has to be set, as
  // value() throws on an empty optional.
  auto record = [&](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) {
    results.push_back(ad ? "ad:" + ad->adUnitId() : "error:" + error.value().message);
  };
  sdk.loadRewardedInterstitial("inter-a", AdRequest{}, record);
  sdk.loadRewardedInterstitial("inter-b", AdRequest::Builder().addExtra("k", "v").build(), record);
  ASSERT_EQ(sdk.interstitialLoadCount(), 2u);
  EXPECT_EQ(sdk.interstitialLoad(0).adUnitId, "inter-a");
  EXPECT_TRUE(sdk.interstitialLoad(0).request.extras().empty());
  EXPECT_EQ(sdk.interstitialLoad(1).request.extra("k"), "v");
  EXPECT_TRUE(results.empty());

  // Loads are addressed by the order they were asked for. Completing one runs its callback and
  // also returns the ad, so the test can drive it.
  auto ad = sdk.completeInterstitialLoad(0);
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->adUnitId(), "inter-a");
  // A settled load cannot be settled again, whether by success or by failure; the results below
  // show that its callback did not run twice.
  EXPECT_EQ(sdk.completeInterstitialLoad(0), nullptr);
  EXPECT_FALSE(sdk.failInterstitialLoad(0, "late"));
  EXPECT_TRUE(sdk.failInterstitialLoad(1, "No fill"));
  EXPECT_EQ(sdk.completeInterstitialLoad(1), nullptr);

  EXPECT_EQ(results, (std::vector<std::string>{"ad:inter-a", "error:No fill"}));
  EXPECT_TRUE(sdk.interstitialLoad(0).completed);
  // An index that was never loaded throws, unlike a settled one, which gives a null pointer.
  EXPECT_THROW(sdk.completeInterstitialLoad(2), std::out_of_range);
}

TEST(AdsTestDouble, InterstitialPaysTheRewardCallbackOfTheLatestShow) {
  TestAdsSdk sdk;
  std::shared_ptr<TestRewardedInterstitialAd> ad;
  // The callback ignores its result, since completing the load returns the same ad.
  sdk.loadRewardedInterstitial("inter", {}, [](auto, auto) {});
  ad = sdk.completeInterstitialLoad(0);
  ASSERT_NE(ad, nullptr);
  EXPECT_FALSE(ad->deliverReward()) << "no show, no reward callback";

  std::vector<std::string> calls;
  ad->show([&](const Reward& r) { calls.push_back("first:" + r.type); });
  // Takes the place of the first show's callback, so the reward below reaches this one alone.
  ad->show([&](const Reward& r) { calls.push_back("second:" + r.type); });
  EXPECT_EQ(ad->showCount(), 2u);
  EXPECT_TRUE(ad->deliverReward({"coins", 1}));
  EXPECT_EQ(calls, std::vector<std::string>{"second:coins"});

  // Subscribes through the interface that a game would hold, while the deliveries go through the
  // test type.
  RewardedInterstitialAd& base = *ad;
  base.didPresent.subscribe([&](RewardedInterstitialAd& s) {
    calls.push_back(&s == ad.get() ? "didPresent" : "wrong sender");
  });
  base.paidEvent.subscribe([&](RewardedInterstitialAd&, const AdValue& v) {
    // The amount goes in as whole micros, so 1200 and EUR read as paid:1200EUR.
    calls.push_back("paid:" + std::to_string(v.micros) + v.currency);
  });
  base.failedToPresent.subscribe(
      [&](RewardedInterstitialAd&, const AdError& e) { calls.push_back("failed:" + e.message); });
  base.didDismiss.subscribe([&](RewardedInterstitialAd&) { calls.push_back("dismiss"); });
  // One for each event subscribed to above; the reward callback given to show() is not counted as
  // a handler.
  EXPECT_EQ(ad->handlerCount(), 4u);
  ad->deliverDidPresent();
  ad->deliverPaidEvent({1200, "EUR"});
  ad->deliverFailedToPresent("Expired");
  ad->deliverDidDismiss();
  EXPECT_EQ(calls, (std::vector<std::string>{"second:coins", "didPresent", "paid:1200EUR",
                                             "failed:Expired", "dismiss"}));
}

}  // namespace
}  // namespace engine
