// The engine's frame overhead on a level-like workload, next to a floor: the
// same work done by a bare loop of virtual calls, a timer heap and direct
// tween steps. The ratio of the two is what the engine costs on top of the
// game's own work.
//
// Workload: U components that update every frame, W components each running a
// sequence that waits one game second in a loop, and T tweens by id restarted
// once a second. The default is U=2000, W=1000, T=200.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <glm/glm.hpp>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"
#include "workload_floor.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

// The game's own work per update: a little arithmetic on the object.
class Updater : public engine::Component {
 public:
  float phase = 0.0f;
  void update() override {
    phase += static_cast<float>(engine().time().deltaTime);
    if (phase > 1.0f) phase -= 1.0f;
  }
};

class Waiter : public engine::Component {
 public:
  int wakes = 0;
  void start() override { startSequence(loop()); }

 private:
  engine::Sequence loop() {
    for (;;) {
      co_await engine::wait(1.0);
      ++wakes;
    }
  }
};

// Restarts every tween id once a second, as a level's beats do.
class Restarter : public engine::Component {
 public:
  int ids = 0;
  double next = 1.0;
  void update() override {
    if (engine().time().time + 1e-9 < next) return;
    next += 1.0;
    for (int i = 0; i < ids; ++i) engine::Tweens::restartAll(engine(), "t" + std::to_string(i));
  }
};

}  // namespace

ENGINE_COMPONENT(Updater, "BenchUpdater") {}
ENGINE_COMPONENT(Waiter, "BenchWaiter") {}
ENGINE_COMPONENT(Restarter, "BenchRestarter") {}

namespace {

engine::EngineConfig quiet() {
  engine::EngineConfig c;
  c.console = false;
  return c;
}

struct Workload {
  int updaters = 2000;
  int waiters = 1000;
  int tweens = 200;
};

void build(engine::Engine& e, const Workload& w) {
  e.createScene("Bench");
  for (int i = 0; i < w.updaters; ++i)
    e.createObject("U" + std::to_string(i)).addComponent<Updater>();
  for (int i = 0; i < w.waiters; ++i)
    e.createObject("W" + std::to_string(i)).addComponent<Waiter>();
  for (int i = 0; i < w.tweens; ++i) {
    auto& t = e.createObject("T" + std::to_string(i)).addComponent<engine::Tween>();
    t.setId("t" + std::to_string(i));
    t.to = glm::vec4(1, 2, 3, 0);
    t.duration = 0.5f;
  }
  e.createObject("Restarter").addComponent<Restarter>().ids = w.tweens;
  e.step(kDt);  // starts everything
}

// ---- the floor ---------------------------------------------------------------

struct FloorTween {
  glm::vec3 from{0.0f}, to{1, 2, 3}, value{0.0f};
  float elapsed = 0.0f, duration = 0.5f;
  bool playing = false;
  void step(float dt) {
    if (!playing) return;
    elapsed += dt;
    float p = std::min(elapsed / duration, 1.0f);
    p = 1.0f - (1.0f - p) * (1.0f - p);  // out-quad, as the engine's default
    value = glm::mix(from, to, p);
    if (elapsed >= duration) playing = false;
  }
};

class Floor {
 public:
  explicit Floor(const Workload& w) {
    for (int i = 0; i < w.updaters; ++i) behaviours_.push_back(makeFloorUpdater());
    for (int i = 0; i < w.waiters; ++i) timers_.push({1.0, i});
    wakes_.resize(static_cast<size_t>(w.waiters));
    tweens_.resize(static_cast<size_t>(w.tweens));
    for (int i = 0; i < w.tweens; ++i) byId_["t" + std::to_string(i)] = static_cast<size_t>(i);
    ids_ = w.tweens;
  }
  void step(double dt) {
    time_ += dt;
    for (auto& b : behaviours_) b->update(dt);
    if (time_ + 1e-9 >= nextRestart_) {
      nextRestart_ += 1.0;
      for (int i = 0; i < ids_; ++i) {
        FloorTween& t = tweens_[byId_.find("t" + std::to_string(i))->second];
        t.elapsed = 0.0f;
        t.playing = true;
      }
    }
    while (!timers_.empty() && timers_.top().wake <= time_ + 1e-9) {
      Timer t = timers_.top();
      timers_.pop();
      ++wakes_[static_cast<size_t>(t.index)];
      timers_.push({t.wake + 1.0, t.index});
    }
    for (auto& t : tweens_) t.step(static_cast<float>(dt));
  }

 private:
  struct Timer {
    double wake;
    int index;
    bool operator>(const Timer& o) const { return wake > o.wake; }
  };
  std::vector<std::unique_ptr<FloorBehaviour>> behaviours_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::vector<int> wakes_;
  std::vector<FloorTween> tweens_;
  std::unordered_map<std::string, size_t> byId_;
  int ids_ = 0;
  double time_ = 0.0, nextRestart_ = 1.0;
};

Workload fromArgs(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
          static_cast<int>(state.range(2))};
}

void BM_Workload(benchmark::State& state) {
  engine::Engine e(quiet());
  build(e, fromArgs(state));
  for (auto _ : state) e.step(kDt);
}

void BM_WorkloadFloor(benchmark::State& state) {
  Floor floor(fromArgs(state));
  for (auto _ : state) floor.step(kDt);
}

// This thread's CPU seconds: a busy machine delays a round without adding to it.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both, 6000 frames each, in one run: the ratio is the engine's overhead.
// The frames go in rounds of 600, the engine's and the floor's in turn, so
// that both see the same machine; `ratio` compares the fastest round of
// each (other work on the machine only ever adds to a round), and
// `ratio_all` the whole 6000 frames of each.
void BM_WorkloadRatio(benchmark::State& state) {
  constexpr int kRounds = 10;
  constexpr int kFramesPerRound = 600;
  const Workload w = fromArgs(state);
  double orvAll = 0, floorAll = 0;
  double orvBest = 1e9, floorBest = 1e9;
  for (auto _ : state) {
    engine::Engine e(quiet());
    build(e, w);
    Floor floor(w);
    for (int r = 0; r < kRounds; ++r) {
      const double t0 = threadSeconds();
      for (int i = 0; i < kFramesPerRound; ++i) e.step(kDt);
      const double t1 = threadSeconds();
      for (int i = 0; i < kFramesPerRound; ++i) floor.step(kDt);
      const double t2 = threadSeconds();
      benchmark::DoNotOptimize(floor);
      orvAll += t1 - t0;
      floorAll += t2 - t1;
      orvBest = std::min(orvBest, t1 - t0);
      floorBest = std::min(floorBest, t2 - t1);
    }
  }
  state.counters["orv_us"] = orvBest / kFramesPerRound * 1e6;
  state.counters["floor_us"] = floorBest / kFramesPerRound * 1e6;
  state.counters["ratio"] = orvBest / floorBest;
  state.counters["ratio_all"] = orvAll / floorAll;
}

const std::vector<int64_t> kDefault = {2000, 1000, 200};

}  // namespace

BENCHMARK(BM_Workload)->Args(kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkloadFloor)->Args(kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkloadRatio)->Args(kDefault)->Iterations(3)->Unit(benchmark::kMillisecond);
// The curve: per-frame cost against updaters, then against waiting sequences.
BENCHMARK(BM_Workload)
    ->Args({1000, 0, 0})
    ->Args({2000, 0, 0})
    ->Args({2000, 1000, 0})
    ->Args({2000, 0, 200})
    ->Args({0, 0, 200})
    ->Args({10000, 0, 0})
    ->Args({100000, 0, 0})
    ->Args({0, 1000, 0})
    ->Args({0, 10000, 0})
    ->Args({0, 100000, 0})
    ->Unit(benchmark::kMicrosecond);

namespace {

// Unloading a scene of `objects` roots, `waiting` of them with a waiting sequence.
void BM_Teardown(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int waiting = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    engine::Engine e(quiet());
    engine::Scene& scene = e.createScene("Bench");
    for (int i = 0; i < objects; ++i) {
      auto& o = e.createObjectIn(scene, "O" + std::to_string(i));
      if (i < waiting) o.addComponent<Waiter>();
    }
    e.step(kDt);
    state.ResumeTiming();
    e.unloadScene(scene);
  }
}

}  // namespace

BENCHMARK(BM_Teardown)
    ->Args({10000, 10000})
    ->Args({100000, 100000})
    ->Args({20000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
