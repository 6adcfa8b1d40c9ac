#pragma once

// The ads service as the game sees it: initialisation, ad requests, rewarded
// ads and rewarded-interstitial ads. Implementations deliver their events and
// completions on a thread of their own (the simulated network does), so every
// type here is safe to use from the main thread while events are raised.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------
// Plain data carried by events and completions.

struct AdError {
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// The revenue of one impression, in millionths of the currency unit.
struct AdValue {
  int64_t micros = 0;
  std::string currency;
};

// Passed to the initialisation completion. Completion itself means the
// service is usable; the status is informational.
struct InitStatus {
  bool ready = true;
  std::string description;
};

struct AdExtra {
  std::string key;
  std::string value;
  bool operator==(const AdExtra&) const = default;
};

// ---------------------------------------------------------------------------
// Ad requests: immutable once built, text extras in the order they were added.

class AdRequest {
 public:
  class Builder {
   public:
    // Adding a key again replaces its value and keeps its first position, so
    // a request never carries two values for one key.
    Builder& addExtra(std::string key, std::string value);
    AdRequest build() const;

   private:
    std::vector<AdExtra> extras_;
  };

  AdRequest() = default;

  const std::vector<AdExtra>& extras() const { return extras_; }
  std::optional<std::string> extra(std::string_view key) const;

 private:
  std::vector<AdExtra> extras_;
};

// ---------------------------------------------------------------------------
// Events.
//
// An AdEvent holds handlers; the service raises it, on whatever thread it
// delivers on. Guarantees:
// - Handlers run in subscription order. One subscribed or unsubscribed while
//   the event is being raised takes effect from the next handler on: a
//   handler detached by an earlier handler of the same raise is not called.
// - When unsubscribe() returns, the handler is not running on any other
//   thread and will never be called again, so whatever it captured may be
//   freed. A handler may unsubscribe itself, or any handler, from inside a
//   raise on the same thread; that does not wait for itself.
// - Because unsubscribe() may wait for a running handler, do not call it
//   while holding a lock that a handler of the same event takes.

class AdEventToken {
 public:
  AdEventToken() = default;
  bool valid() const { return id_ != 0; }

 private:
  template <typename...>
  friend class AdEvent;
  AdEventToken(const void* event, uint64_t id) : event_(event), id_(id) {}

  const void* event_ = nullptr;
  uint64_t id_ = 0;
};

template <typename... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  AdEvent() = default;
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  AdEventToken subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    auto entry = std::make_shared<Entry>();
    entry->id = nextId_++;
    entry->handler = std::move(handler);
    entries_.push_back(entry);
    return AdEventToken(this, entry->id);
  }

  // False when the token is not (or no longer) subscribed to this event.
  bool unsubscribe(const AdEventToken& token) {
    std::unique_lock lock(mutex_);
    if (token.event_ != this) return false;
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return e->id == token.id_; });
    if (it == entries_.end()) return false;
    std::shared_ptr<Entry> entry = *it;
    entries_.erase(it);
    entry->removed = true;
    const auto self = std::this_thread::get_id();
    idle_.wait(lock, [&] {
      return std::all_of(entry->runningOn.begin(), entry->runningOn.end(),
                         [&](std::thread::id t) { return t == self; });
    });
    return true;
  }

  size_t handlerCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  // Called by the service that owns the event.
  void raise(Args... args) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = entries_;
    }
    const auto self = std::this_thread::get_id();
    for (const auto& entry : snapshot) {
      {
        std::lock_guard lock(mutex_);
        if (entry->removed) continue;
        entry->runningOn.push_back(self);
      }
      Running running{*this, *entry, self};
      entry->handler(args...);
    }
  }

 private:
  struct Entry {
    uint64_t id = 0;
    Handler handler;
    bool removed = false;
    std::vector<std::thread::id> runningOn;
  };

  // Marks the end of one handler call, also when the handler throws.
  struct Running {
    AdEvent& event;
    Entry& entry;
    std::thread::id thread;
    ~Running() {
      {
        std::lock_guard lock(event.mutex_);
        auto it = std::find(entry.runningOn.begin(), entry.runningOn.end(), thread);
        if (it != entry.runningOn.end()) entry.runningOn.erase(it);
      }
      event.idle_.notify_all();
    }
  };

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
};

// ---------------------------------------------------------------------------
// Ads.

// A rewarded ad object, made for one ad unit id. Every load() ends in exactly
// one loaded or failedToLoad event, unless the ad is destroyed first. From
// the moment show() is called the ad reports not loaded: a shown ad never
// counts as available again (a later load() may fill it anew). After
// destroy() the ad raises no new events and ignores its calls.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;

  virtual const std::string& adUnitId() const = 0;
  virtual void load(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
  virtual void destroy() = 0;

  AdEvent<RewardedAd&> loaded;
  AdEvent<RewardedAd&, const AdError&> failedToLoad;
  AdEvent<RewardedAd&> opening;
  AdEvent<RewardedAd&, const AdError&> failedToShow;
  AdEvent<RewardedAd&, const Reward&> userEarnedReward;
  AdEvent<RewardedAd&> closed;
};

// A loaded rewarded interstitial; it exists only once its load succeeded.
// It shows once: the reward callback runs when the viewer earns the reward,
// before didDismiss. Showing it again fails to present.
class RewardedInterstitialAd {
 public:
  using RewardCallback = std::function<void(const Reward&)>;

  virtual ~RewardedInterstitialAd() = default;

  virtual const std::string& adUnitId() const = 0;
  virtual void show(RewardCallback onReward) = 0;

  AdEvent<RewardedInterstitialAd&, const AdError&> failedToPresent;
  AdEvent<RewardedInterstitialAd&> didPresent;
  AdEvent<RewardedInterstitialAd&> didDismiss;
  AdEvent<RewardedInterstitialAd&, const AdValue&> paidEvent;
};

// ---------------------------------------------------------------------------
// The service.

class AdsSdk {
 public:
  using InitCallback = std::function<void(const InitStatus&)>;
  // Exactly one call per load: the ad and no error, or no ad and the error.
  using RewardedInterstitialCallback =
      std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>)>;

  virtual ~AdsSdk() = default;

  // Each call completes once; calling again asks again.
  virtual void initialize(InitCallback onComplete) = 0;
  virtual std::shared_ptr<RewardedAd> createRewardedAd(std::string adUnitId) = 0;
  virtual void loadRewardedInterstitial(std::string adUnitId, AdRequest request,
                                        RewardedInterstitialCallback completion) = 0;
};

}  // namespace engine
