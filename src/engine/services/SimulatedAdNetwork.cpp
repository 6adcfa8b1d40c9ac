/*
 * Plays the part of an ad network from a JSON config: loads, shows, rewards and errors come out as
 * timed events. ConfigReader turns the text into an AdNetworkConfig. Core keeps one queue of tasks
 * ordered by due time; the network and its ads push work into it, and a worker thread, or the
 * calling thread under a manual clock, runs it. A show wraps the ad in an AdPresentation, whose
 * first outcome makes the ad schedule its events. Ads hold Core weakly, so they may outlive the
 * network, and their load and show calls then do nothing.
 */
#include "engine/services/SimulatedAdNetwork.h"

#include <cmath>
#include <condition_variable>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/JsonText.h"

namespace engine {

using nlohmann::json;

// --- Config -----------------------------------------------------------------

namespace {

// Long enough for any test of patience; short enough that a due time can
// never overflow the clock.
constexpr double kMaxSeconds = 3600;
// Together with the limit above, one delay is at most 3600 * 1000 = 3,600,000 seconds after
// scaling, about 42 days.
constexpr double kMaxLatencyScale = 1000;

// Default stream formatting keeps six significant digits and no trailing zeros, so 3600.0 reads
// "3600" in a message.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Checks while it reads: the first bad value throws AdsConfigError with the source and the dotted
// path of the key. Optional keys that are absent leave the config structs' own defaults in place.
class ConfigReader {
 public:
  explicit ConfigReader(std::string_view source) : source_(source) {}

  [[noreturn]] void fail(const std::string& path, const std::string& problem) const {
    if (path.empty()) throw AdsConfigError(source_ + ": " + problem);
    throw AdsConfigError(source_ + ": " + path + ": " + problem);
  }

  // Scalars are shown with type and value, such as "number 5"; objects and arrays are only named,
  // so a large one does not flood the message.
  static std::string describe(const json& value) {
    if (value.is_object()) return "an object";
    if (value.is_array()) return "an array";
    if (value.is_null()) return "null";
    return std::string(value.type_name()) + " " + value.dump();
  }

  void requireObject(const json& value, const std::string& path) const {
    if (!value.is_object()) fail(path, "expected an object, got " + describe(value));
  }

  void allowOnly(const json& object, const std::string& path,
                 std::initializer_list<std::string_view> keys) const {
    for (const auto& [key, value] : object.items()) {
      bool known = false;
      for (auto k : keys) known = known || key == k;
      if (known) continue;
      std::string list;
      for (auto k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
      fail(join(path, key), "unknown key (allowed: " + list + ")");
    }
  }

  // An empty path means the top level: "" and "default" give "default", then "default" and "fill"
  // give "default.fill".
  static std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }

  double seconds(const json& value, const std::string& path) const {
    if (!value.is_number()) fail(path, "expected a number of seconds, got " + describe(value));
    const double s = value.get<double>();
    // Both ends are allowed: 0 and 3600 pass, -1 and 3601 are refused.
    if (s < 0) fail(path, "must not be negative, got " + value.dump());
    if (s > kMaxSeconds)
      fail(path, "must be at most " + number(kMaxSeconds) + " seconds, got " + value.dump());
    return s;
  }

  bool boolean(const json& value, const std::string& path) const {
    if (!value.is_boolean()) fail(path, "expected true or false, got " + describe(value));
    return value.get<bool>();
  }

  std::string text(const json& value, const std::string& path, bool allowEmpty = true) const {
    if (!value.is_string()) fail(path, "expected a string, got " + describe(value));
    auto s = value.get<std::string>();
    if (!allowEmpty && s.empty()) fail(path, "must not be empty");
    return s;
  }

  AdUnitConfig unit(const json& value, const std::string& path) const {
    requireObject(value, path);
    allowOnly(value, path,
              {"fill", "error", "load_latency", "viewer", "show_error", "watch_seconds", "reward",
               "paid"});
    AdUnitConfig unit;
    if (value.contains("fill")) unit.fill = boolean(value["fill"], join(path, "fill"));
    if (value.contains("error")) {
      // "fill" has to be read before this test. Only an explicit "fill": true contradicts an
      // error; without the key, {"error": "No fill"} alone turns filling off below.
      if (value.contains("fill") && unit.fill)
        fail(join(path, "error"),
             "a unit that fills has no load error; drop \"error\" or set "
             "\"fill\" to false");
      unit.fill = false;
      unit.error = text(value["error"], join(path, "error"));
    }
    if (value.contains("load_latency"))
      unit.loadLatency = seconds(value["load_latency"], join(path, "load_latency"));
    if (value.contains("viewer")) {
      const auto& v = value["viewer"];
      const auto where = join(path, "viewer");
      const auto name = text(v, where);
      if (name == "watch") {
        unit.viewer.behaviour = ViewerBehaviour::Watch;
      } else if (name == "close_early") {
        unit.viewer.behaviour = ViewerBehaviour::CloseEarly;
      } else if (name == "fail_to_show") {
        unit.viewer.behaviour = ViewerBehaviour::FailToShow;
      } else {
        fail(where, "expected \"watch\", \"close_early\" or \"fail_to_show\", got " + v.dump());
      }
    }
    // Accepted with any viewer behaviour, but play() reads the message only when the outcome is a
    // failure to show.
    if (value.contains("show_error"))
      unit.viewer.failMessage = text(value["show_error"], join(path, "show_error"));
    if (value.contains("watch_seconds"))
      unit.watchSeconds = seconds(value["watch_seconds"], join(path, "watch_seconds"));
    if (value.contains("reward")) {
      const auto& r = value["reward"];
      const auto where = join(path, "reward");
      requireObject(r, where);
      allowOnly(r, where, {"type", "amount"});
      if (r.contains("type")) unit.reward.type = text(r["type"], join(where, "type"), false);
      if (r.contains("amount")) {
        const auto& a = r["amount"];
        if (!a.is_number() || a.get<double>() < 0)
          fail(join(where, "amount"), "expected a number >= 0, got " + describe(a));
        unit.reward.amount = a.get<double>();
      }
    }
    if (value.contains("paid")) {
      const auto& p = value["paid"];
      const auto where = join(path, "paid");
      requireObject(p, where);
      allowOnly(p, where, {"micros", "currency"});
      if (p.contains("micros")) {
        const auto& m = p["micros"];
        // The parser stores a non-negative integer as unsigned, so the upper limit has to be
        // tested before the value is read as signed: 9223372036854775807 passes and one more is
        // refused. A fraction such as 1.5 is neither kind of integer and fails too.
        const bool fits = m.is_number_unsigned()
                              ? m.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())
                              : m.is_number_integer() && m.get<int64_t>() >= 0;
        if (!fits) fail(join(where, "micros"), "expected a whole number >= 0, got " + describe(m));
        unit.paid.micros = m.get<int64_t>();
      }
      if (p.contains("currency"))
        unit.paid.currency = text(p["currency"], join(where, "currency"), false);
    }
    return unit;
  }

  AdNetworkConfig config(const json& root) const {
    if (!root.is_object()) fail("", "the top level must be an object, got " + describe(root));
    allowOnly(root, "", {"init_latency", "default", "ad_units"});
    AdNetworkConfig config;
    if (root.contains("init_latency"))
      config.initLatency = seconds(root["init_latency"], "init_latency");
    // The default stands in only for ids that are not listed. A listed unit starts from a fresh
    // AdUnitConfig and takes nothing over from "default".
    if (root.contains("default")) config.defaultUnit = unit(root["default"], "default");
    if (root.contains("ad_units")) {
      const auto& units = root["ad_units"];
      requireObject(units, "ad_units");
      for (const auto& [id, value] : units.items()) {
        // Dumping the id as JSON quotes and escapes it, so an id that contains dots or quotes
        // still reads as one path step.
        const auto where = "ad_units[" + json(id).dump() + "]";
        if (id.empty()) fail(where, "an ad unit id must not be empty");
        config.units.emplace(id, unit(value, where));
      }
    }
    return config;
  }

 private:
  std::string source_;
};

}  // namespace

// The text goes through two stages, syntax and then meaning, and both report through the same
// reader, so messages from either begin with `source`.
AdNetworkConfig AdNetworkConfig::fromJson(std::string_view text, std::string_view source) {
  ConfigReader reader(source);
  json root;
  if (JsonError error; !readJsonText(text, root, error))
    reader.fail("", "malformed JSON: " + error.message);
  return reader.config(root);
}

AdNetworkConfig AdNetworkConfig::fromFile(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    throw AdsConfigError(name + ": the ads config file does not exist");
  if (!std::filesystem::is_regular_file(file, ec))
    throw AdsConfigError(name + ": the ads config path is not a regular file");
  std::string text, error;
  if (!readWholeFile(file, text, error, size_t(1) << 20))
    throw AdsConfigError(name + ": the ads config file " + error);
  return fromJson(text, name);
}

// The pointer leads into this config and is good only while the config lives unchanged. Null means
// that the id is not listed and there is no default.
const AdUnitConfig* AdNetworkConfig::unitFor(std::string_view adUnitId) const {
  if (auto it = units.find(adUnitId); it != units.end()) return &it->second;
  return defaultUnit ? &*defaultUnit : nullptr;
}

// --- Presentation -----------------------------------------------------------

AdPresentation::AdPresentation(std::string adUnitId, AdKind kind, ViewerOutcome configured,
                               Reward reward, Resolver resolver)
    : adUnitId_(std::move(adUnitId)),
      kind_(kind),
      configured_(std::move(configured)),
      reward_(std::move(reward)),
      resolver_(std::move(resolver)) {}

// A viewer that drops the presentation without an answer counts as closing early, so the ad still
// gets an outcome. After an earlier resolve() this changes nothing.
AdPresentation::~AdPresentation() {
  resolve(ViewerOutcome::closeEarly());
}

bool AdPresentation::resolve(const ViewerOutcome& outcome) {
  // The exchange lets exactly one caller through, even when two threads answer at once; later
  // outcomes are ignored and reported as false.
  if (resolved_.exchange(true)) return false;
  if (resolver_) resolver_(outcome);
  return true;
}

bool AdPresentation::resolved() const {
  return resolved_.load();
}

// --- Core: the timed queue and its worker -----------------------------------

class SimulatedAdNetwork::Core : public std::enable_shared_from_this<Core> {
 public:
  using Task = std::function<void()>;

  // Needs a worker or a manual clock: with neither, nothing would run a task when real time
  // reaches it. The latency scale is checked as the members are initialised, so a bad one throws
  // as well.
  Core(AdNetworkConfig config, Log& log, Options options)
      : log(log),
        config_(std::move(config)),
        scale_(checkedScale(options.latencyScale)),
        manual_(options.manualTime),
        threaded_(options.workerThread),
        start_(std::chrono::steady_clock::now()) {
    if (!threaded_ && !manual_)
      throw std::invalid_argument(
          "simulated ad network: without a worker thread the clock must be manual");
  }

  Log& log;

  // NaN needs the isfinite() test because it would pass both comparisons. A scale of 0 is allowed
  // and makes each delay zero.
  static double checkedScale(double scale) {
    if (!std::isfinite(scale) || scale < 0 || scale > kMaxLatencyScale)
      throw std::invalid_argument("simulated ad network: latency scale must be in [0, " +
                                  number(kMaxLatencyScale) + "], got " + number(scale));
    return scale;
  }

  // Runs `task` on the worker `seconds` (before scaling) from now. False once
  // the network is stopping.
  bool schedule(double seconds, Task task) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      // The scale is applied here, once: at time 10 with scale 0.5, a 2 second delay is due at 11.
      // A later setScale() leaves queued tasks where they are.
      const double due = nowLocked() + seconds * scale_;
      queue_.emplace(Key{due, nextSeq_++}, std::move(task));
    }
    // The worker may be asleep until a later due time, or without any limit, so it has to look at
    // the front of the queue again.
    wake_.notify_all();
    return true;
  }

  // The worker's loop: it delivers one task at a time and sleeps only when none is due. Each pass
  // checks the state afresh, so a spurious wake-up does no harm, and a stop leaves the remaining
  // tasks undelivered.
  void run() {
    std::unique_lock lock(mutex_);
    workerId_ = std::this_thread::get_id();
    while (true) {
      if (stopping_) return;
      if (deliverNextLocked(lock)) {
        idle_.notify_all();
        continue;
      }
      idle_.notify_all();
      if (queue_.empty() || manual_) {
        // Under a manual clock, waiting for a moment of real time would mean nothing; advance(),
        // schedule() or stop() wakes the thread.
        wake_.wait(lock);
      } else {
        wake_.wait_until(lock, clockTime(queue_.begin()->first.due));
      }
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      // Set under the lock so that the worker cannot miss it between testing the flag and going to
      // sleep.
      stopping_ = true;
    }
    wake_.notify_all();
    idle_.notify_all();
  }

  // After the worker has joined: drop what was never delivered, outside the
  // lock since the tasks own ads and callbacks.
  void dropPending() {
    // Declared outside the locked block, so the tasks are destroyed after the lock is released. A
    // destructor that schedules again can then take the mutex, and is turned away by stopping_.
    std::map<Key, Task> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(queue_);
    }
  }

  // Without a worker: everything due, delivered by the calling thread. A
  // delivery that calls in again leaves the rest to the outer loop.
  void deliverDue() {
    std::unique_lock lock(mutex_);
    if (running_) return;
    // Marks the caller as the delivering thread, so nowLocked() gives work scheduled by a task
    // that task's own time.
    workerId_ = std::this_thread::get_id();
    // Tasks added during the loop are seen too: one scheduled with no delay runs before this call
    // returns.
    while (!stopping_ && deliverNextLocked(lock)) {
    }
    workerId_ = {};
  }

  // True once nothing is left to deliver for now, false on time-out or when called from inside a
  // delivery. Without a worker the calling thread does the deliveries itself and `timeout` plays
  // no part.
  bool waitIdle(std::chrono::milliseconds timeout) {
    if (!threaded_) {
      {
        std::lock_guard lock(mutex_);
        if (running_) return false;  // called from inside a delivery
      }
      deliverDue();
      return true;
    }
    std::unique_lock lock(mutex_);
    // The worker would be waiting for the very task it is running.
    if (std::this_thread::get_id() == workerId_) return false;
    return idle_.wait_for(lock, timeout, [&] {
      if (stopping_) return true;
      if (running_) return false;
      // Under manual time, tasks still in the future do not count: with the clock at 5 and the
      // first task due at 6, the network is idle. Under real time the queue has to run empty,
      // future tasks included.
      if (manual_) return queue_.empty() || queue_.begin()->first.due > target_;
      return queue_.empty();
    });
  }

  void advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
      throw std::invalid_argument("simulated ad network: cannot advance time by " +
                                  number(seconds) + " seconds");
    bool due = false;
    {
      std::lock_guard lock(mutex_);
      if (!manual_) throw std::logic_error("simulated ad network: advanceTime() needs manual time");
      // The clock jumps to its new time before anything runs, and the due tasks then follow in
      // order, each at its own due time. A task due exactly at the new time is included.
      target_ += seconds;
      due = !queue_.empty() && queue_.begin()->first.due <= target_;
    }
    // Most frames nothing falls due: the worker sleeps on.
    if (due && threaded_) wake_.notify_all();
    if (due && !threaded_) deliverDue();
  }

  double now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
  }

  void setScale(double scale) {
    std::lock_guard lock(mutex_);
    scale_ = checkedScale(scale);
  }

  void setNextOutcome(ViewerOutcome outcome) {
    std::lock_guard lock(mutex_);
    nextOutcome_ = std::move(outcome);
  }

  // Reading empties the slot, so a forced outcome serves one show. Setting it twice before a show
  // keeps only the later one.
  std::optional<ViewerOutcome> takeNextOutcome() {
    std::lock_guard lock(mutex_);
    return std::exchange(nextOutcome_, std::nullopt);
  }

  void setViewer(std::shared_ptr<AdViewer> viewer) {
    std::lock_guard lock(mutex_);
    viewer_ = std::move(viewer);
  }

  // Hands a presentation to whoever decides it; runs on the worker.
  void present(const std::shared_ptr<AdPresentation>& presentation,
               const std::optional<ViewerOutcome>& forced) {
    if (forced) {
      presentation->resolve(*forced);
      return;
    }
    std::shared_ptr<AdViewer> viewer;
    {
      std::lock_guard lock(mutex_);
      // Copied under the lock and called without it: the viewer may resolve at once, which
      // schedules events and needs the same mutex. The copy also keeps the viewer alive if it is
      // replaced meanwhile.
      viewer = viewer_;
    }
    if (viewer) {
      viewer->present(presentation);
    } else {
      presentation->resolve(presentation->configured());
    }
  }

  // The unit an ad of this id follows; an unconfigured id without a default
  // gets a unit whose loads fail, so the game sees an ordinary load error.
  AdUnitConfig unitFor(const std::string& adUnitId) {
    // config_ is const, so it is read without the lock, and the caller gets a copy of the unit.
    if (const AdUnitConfig* unit = config_.unitFor(adUnitId)) return *unit;
    AdUnitConfig missing;
    missing.fill = false;
    missing.error = "No ad unit configured for id \"" + adUnitId + "\"";
    bool first = false;
    {
      std::lock_guard lock(mutex_);
      // insert() says whether the id is new, which limits the warning to one for each id. It is
      // logged after the lock is released.
      first = warned_.insert(adUnitId).second;
    }
    if (first)
      log.warning("simulated ad network: ad unit id \"" + adUnitId +
                  "\" is not configured and there is no \"default\"; its loads fail");
    return missing;
  }

  double initLatency() const { return config_.initLatency; }

 private:
  struct Key {
    double due;
    uint64_t seq;  // equal due times keep the order they were scheduled in
    // (2.0, 7) runs before (2.0, 8), and both before (3.0, 1). Events scheduled for the same
    // moment rely on this, such as a reward and the close that follows it.
    bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
  };

  // Runs the first task if it is due; false when none is.
  bool deliverNextLocked(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty() || queue_.begin()->first.due > horizonLocked()) return false;
    // Taking the node out hands the task to this thread alone, so others may change the queue
    // while it runs unlocked.
    auto node = queue_.extract(queue_.begin());
    // Stays true until the task's captures are gone as well, so waitIdle() does not report idle
    // while a destructor is still at work.
    running_ = true;
    taskTime_ = std::max(taskTime_, node.key().due);
    lock.unlock();
    execute(node.mapped());
    node = {};  // the task's captures go before the lock is taken again
    lock.lock();
    running_ = false;
    return true;
  }

  void execute(Task& task) {
    // A throwing callback must not take the worker down with it.
    try {
      task();
    } catch (const std::exception& e) {
      log.error(std::string("simulated ad network: an ads callback threw: ") + e.what());
    } catch (...) {
      log.error("simulated ad network: an ads callback threw an unknown exception");
    }
  }

  double realNow() const {
    // Seconds since construction on the steady clock, which changes to the wall clock do not move.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

  // What "now" means for a new schedule. With manual time, work done by a
  // delivery happens at that delivery's time and anything else at the clock's
  // time, so the outcome does not depend on how far the worker has got.
  double nowLocked() const {
    if (!manual_) return realNow();
    // Example at scale 1: advance(10) from 0 runs a task due at 2, and that task schedules another
    // 3 seconds on. Counted from taskTime_ it is due at 5 and runs within the same advance;
    // counted from target_ it would wait until 13.
    if (running_ && std::this_thread::get_id() == workerId_) return taskTime_;
    return target_;
  }

  // The latest due time that may be delivered now.
  double horizonLocked() const { return manual_ ? target_ : realNow(); }

  std::chrono::steady_clock::time_point clockTime(double seconds) const {
    return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds));
  }

  const AdNetworkConfig config_;
  // Guards the members below that change; the const ones are read without it. load() takes it
  // while holding the ad's own mutex, so code that holds this one must not take an ad's.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<Key, Task> queue_;
  uint64_t nextSeq_ = 0;
  bool stopping_ = false;
  bool running_ = false;
  std::thread::id workerId_;
  double scale_;
  const bool manual_;
  const bool threaded_;
  double target_ = 0;    // manual network time
  double taskTime_ = 0;  // due time of the delivery being run
  const std::chrono::steady_clock::time_point start_;
  std::optional<ViewerOutcome> nextOutcome_;
  std::shared_ptr<AdViewer> viewer_;
  std::set<std::string> warned_;
};

// --- Ads --------------------------------------------------------------------

namespace {

using Core = SimulatedAdNetwork::Core;

// Moves from Idle to Loading to Loaded, and back to Idle when shown, when a load fails or when
// destroyed. Events are raised from queued tasks, not inside load() or show(), and those tasks
// share ownership of the ad, so it lives until they have run or been dropped.
class SimulatedRewardedAd final : public RewardedAd,
                                  public std::enable_shared_from_this<SimulatedRewardedAd> {
 public:
  SimulatedRewardedAd(std::string adUnitId, AdUnitConfig unit, std::weak_ptr<Core> core)
      : adUnitId_(std::move(adUnitId)), unit_(std::move(unit)), core_(std::move(core)) {}

  const std::string& adUnitId() const override { return adUnitId_; }

  void load(const AdRequest&) override {
    auto core = core_.lock();
    if (!core) return;
    {
      std::lock_guard lock(mutex_);
      if (destroyed_) return;
      // A loaded ad may be loaded again; it then counts as not loaded until the new attempt
      // finishes.
      if (state_ != State::Loading) {
        state_ = State::Loading;
        core->schedule(unit_.loadLatency, [self = shared_from_this()] { self->finishLoad(); });
        return;
      }
    }
    // One result per attempt: the extra attempt fails on its own and the
    // running one goes on.
    deliverLater(*core, 0, [](SimulatedRewardedAd& ad) {
      ad.failedToLoad.raise(ad, AdError{"The ad is already loading"});
    });
  }

  bool isLoaded() const override {
    std::lock_guard lock(mutex_);
    return state_ == State::Loaded;
  }

  void show() override {
    auto core = core_.lock();
    if (!core) return;
    {
      std::lock_guard lock(mutex_);
      if (destroyed_) return;
      if (state_ == State::Loaded) {
        state_ = State::Idle;  // used up from this moment
      } else {
        // Queued rather than raised here: the mutex is held and is not recursive, so a handler
        // that called isLoaded() would lock up.
        deliverLater(*core, 0, [](SimulatedRewardedAd& ad) {
          ad.failedToShow.raise(ad, AdError{"The ad is not loaded"});
        });
        return;
      }
    }
    // Taken at the time of the call, so an outcome set afterwards goes to a later show. A show
    // refused above leaves the outcome in place.
    auto forced = core->takeNextOutcome();
    // Weak, because the task sits in Core's own queue and a strong pointer would make Core keep
    // itself alive.
    std::weak_ptr<Core> weakCore = core_;
    auto self = shared_from_this();
    core->schedule(0, [self, weakCore, forced] {
      auto core = weakCore.lock();
      if (!core) return;
      auto presentation = std::make_shared<AdPresentation>(
          self->adUnitId_, AdKind::Rewarded, self->unit_.viewer, self->unit_.reward,
          [self](const ViewerOutcome& outcome) { self->play(outcome); });
      core->present(presentation, forced);
    });
  }

  void destroy() override {
    std::lock_guard lock(mutex_);
    // Final: load() and show() return early from now on, a load under way ends without an event,
    // and queued events are skipped at delivery.
    destroyed_ = true;
    state_ = State::Idle;
  }

 private:
  enum class State { Idle, Loading, Loaded };

  void deliverLater(Core& core, double seconds, std::function<void(SimulatedRewardedAd&)> raise) {
    core.schedule(seconds, [self = shared_from_this(), raise = std::move(raise)] {
      // Tested at delivery, not when scheduled. If a reward handler calls destroy(), the closed
      // event queued behind it is no longer raised.
      if (!self->destroyed()) raise(*self);
    });
  }

  bool destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
  }

  void finishLoad() {
    {
      std::lock_guard lock(mutex_);
      if (destroyed_) return;
      // A failed load goes back to Idle, so the game can try again.
      state_ = unit_.fill ? State::Loaded : State::Idle;
    }
    // Raised after the lock is released, so a handler can call isLoaded(), show() or load() on the
    // same ad.
    if (unit_.fill) {
      loaded.raise(*this);
    } else {
      failedToLoad.raise(*this, AdError{unit_.error});
    }
  }

  // Turns an outcome into the ad's events. With watchSeconds 5 and scale 1, Watch opens at 0, then
  // rewards and closes at 5, the reward first because it is scheduled first. CloseEarly has the
  // same times without the reward; FailToShow raises a single error and no opening.
  void play(const ViewerOutcome& outcome) {
    auto core = core_.lock();
    if (!core) return;
    const double watch = unit_.watchSeconds;
    switch (outcome.behaviour) {
      case ViewerBehaviour::Watch:
        deliverLater(*core, 0, [](SimulatedRewardedAd& ad) { ad.opening.raise(ad); });
        deliverLater(*core, watch, [](SimulatedRewardedAd& ad) {
          ad.userEarnedReward.raise(ad, ad.unit_.reward);
        });
        deliverLater(*core, watch, [](SimulatedRewardedAd& ad) { ad.closed.raise(ad); });
        break;
      case ViewerBehaviour::CloseEarly:
        deliverLater(*core, 0, [](SimulatedRewardedAd& ad) { ad.opening.raise(ad); });
        deliverLater(*core, watch, [](SimulatedRewardedAd& ad) { ad.closed.raise(ad); });
        break;
      case ViewerBehaviour::FailToShow:
        // The message is copied because the outcome is only borrowed for this call.
        deliverLater(*core, 0, [message = outcome.failMessage](SimulatedRewardedAd& ad) {
          ad.failedToShow.raise(ad, AdError{message});
        });
        break;
    }
  }

  const std::string adUnitId_;
  const AdUnitConfig unit_;
  const std::weak_ptr<Core> core_;
  mutable std::mutex mutex_;
  State state_ = State::Idle;
  bool destroyed_ = false;
};

// Handed out already loaded and good for one show, so an atomic flag replaces the state and mutex
// of the other ad type. It has no destroy(); queued tasks keep it alive.
class SimulatedRewardedInterstitialAd final
    : public RewardedInterstitialAd,
      public std::enable_shared_from_this<SimulatedRewardedInterstitialAd> {
 public:
  SimulatedRewardedInterstitialAd(std::string adUnitId, AdUnitConfig unit, std::weak_ptr<Core> core)
      : adUnitId_(std::move(adUnitId)), unit_(std::move(unit)), core_(std::move(core)) {}

  const std::string& adUnitId() const override { return adUnitId_; }

  void show(RewardCallback onReward) override {
    auto core = core_.lock();
    if (!core) return;
    auto self = shared_from_this();
    // Only the first call gets past this, even from two threads. A repeated show gets an error and
    // does not use up a forced outcome.
    if (shown_.exchange(true)) {
      core->schedule(0, [self] {
        self->failedToPresent.raise(*self, AdError{"The ad has already been shown"});
      });
      return;
    }
    auto forced = core->takeNextOutcome();
    std::weak_ptr<Core> weakCore = core_;
    core->schedule(0, [self, weakCore, forced, onReward = std::move(onReward)] {
      auto core = weakCore.lock();
      if (!core) return;
      auto presentation = std::make_shared<AdPresentation>(
          self->adUnitId_, AdKind::RewardedInterstitial, self->unit_.viewer, self->unit_.reward,
          [self, onReward](const ViewerOutcome& outcome) { self->play(outcome, onReward); });
      core->present(presentation, forced);
    });
  }

 private:
  // Same timing as the rewarded ad's play(), but the reward goes to the callback given to show(),
  // which may be empty.
  void play(const ViewerOutcome& outcome, const RewardCallback& onReward) {
    auto core = core_.lock();
    if (!core) return;
    auto self = shared_from_this();
    const double watch = unit_.watchSeconds;
    switch (outcome.behaviour) {
      case ViewerBehaviour::Watch:
        core->schedule(0, [self] { self->presented(); });
        core->schedule(watch, [self, onReward] {
          if (onReward) onReward(self->unit_.reward);
        });
        core->schedule(watch, [self] { self->didDismiss.raise(*self); });
        break;
      case ViewerBehaviour::CloseEarly:
        core->schedule(0, [self] { self->presented(); });
        core->schedule(watch, [self] { self->didDismiss.raise(*self); });
        break;
      case ViewerBehaviour::FailToShow:
        core->schedule(0, [self, message = outcome.failMessage] {
          self->failedToPresent.raise(*self, AdError{message});
        });
        break;
    }
  }

  // Runs for both Watch and CloseEarly, so the paid event comes with the ad appearing, whether or
  // not a reward follows.
  void presented() {
    didPresent.raise(*this);
    paidEvent.raise(*this, unit_.paid);
  }

  const std::string adUnitId_;
  const AdUnitConfig unit_;
  const std::weak_ptr<Core> core_;
  std::atomic<bool> shown_ = false;
};

}  // namespace

// --- Network ----------------------------------------------------------------

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkConfig config, Log& log, Options options)
    : core_(std::make_shared<Core>(std::move(config), log, options)) {
  // core_ is already built when the thread starts, and the destructor joins the thread before
  // core_ goes away, so the raw pointer stays good for the whole of run().
  if (options.workerThread) worker_ = std::thread([core = core_.get()] { core->run(); });
}

// The order matters: stop() lets the loop end, join() waits for a delivery still running, and only
// then are the undelivered tasks dropped. Their callbacks are never called.
SimulatedAdNetwork::~SimulatedAdNetwork() {
  core_->stop();
  if (worker_.joinable()) worker_.join();
  core_->dropPending();
}

void SimulatedAdNetwork::initialize(InitCallback onComplete) {
  core_->schedule(core_->initLatency(), [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(InitStatus{true, "simulated ad network ready"});
  });
}

std::shared_ptr<RewardedAd> SimulatedAdNetwork::createRewardedAd(std::string adUnitId) {
  // The ad keeps its own copy of the unit. An unconfigured id still yields an ad, whose loads then
  // fail.
  auto unit = core_->unitFor(adUnitId);
  return std::make_shared<SimulatedRewardedAd>(std::move(adUnitId), std::move(unit), core_);
}

void SimulatedAdNetwork::loadRewardedInterstitial(std::string adUnitId, AdRequest,
                                                  RewardedInterstitialCallback completion) {
  auto unit = core_->unitFor(adUnitId);
  // Read before the unit is moved into the task below; the order in which call arguments are
  // evaluated is not fixed.
  const double latency = unit.loadLatency;
  std::weak_ptr<Core> weakCore = core_;
  core_->schedule(latency, [weakCore, adUnitId = std::move(adUnitId), unit = std::move(unit),
                            completion = std::move(completion)] {
    if (!completion) return;
    // The completion gets either an ad or an error, not both.
    if (!unit.fill) {
      completion(nullptr, AdError{unit.error});
      return;
    }
    completion(std::make_shared<SimulatedRewardedInterstitialAd>(adUnitId, unit, weakCore),
               std::nullopt);
  });
}

void SimulatedAdNetwork::setNextViewerBehaviour(ViewerOutcome outcome) {
  core_->setNextOutcome(std::move(outcome));
}

void SimulatedAdNetwork::setViewer(std::shared_ptr<AdViewer> viewer) {
  core_->setViewer(std::move(viewer));
}

void SimulatedAdNetwork::setLatencyScale(double scale) {
  core_->setScale(scale);
}

void SimulatedAdNetwork::advanceTime(double seconds) {
  core_->advance(seconds);
}

double SimulatedAdNetwork::now() const {
  return core_->now();
}

bool SimulatedAdNetwork::waitIdle(std::chrono::milliseconds timeout) {
  return core_->waitIdle(timeout);
}

}  // namespace engine
