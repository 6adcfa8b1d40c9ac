// The engine's frame overhead on a level-like workload, next to a floor: the
// same work done by a bare loop of virtual calls, a timer heap and direct
// tween steps. The ratio of the two is what the engine costs on top of the
// game's own work.
//
// Workload: U components that update every frame, W components each running a
// sequence that waits one game second in a loop, and T tweens by id restarted
// once a second. The default is U=2000, W=1000, T=200.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <glm/glm.hpp>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"
#include "platform/Reflection.h"
#include "platform/tween/Tween.h"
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

// Both, 6000 frames each, in one run: the ratio is the engine's overhead.
void BM_WorkloadRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kFrames = 6000;
  const Workload w = fromArgs(state);
  double orvSeconds = 0, floorSeconds = 0;
  for (auto _ : state) {
    engine::Engine e(quiet());
    build(e, w);
    Floor floor(w);
    auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) e.step(kDt);
    auto t1 = Clock::now();
    for (int i = 0; i < kFrames; ++i) floor.step(kDt);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(floor);
    orvSeconds += std::chrono::duration<double>(t1 - t0).count();
    floorSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations()) * kFrames;
  state.counters["orv_us"] = orvSeconds / n * 1e6;
  state.counters["floor_us"] = floorSeconds / n * 1e6;
  state.counters["ratio"] = orvSeconds / floorSeconds;
}

const std::vector<int64_t> kDefault = {2000, 1000, 200};

}  // namespace

BENCHMARK(BM_Workload)->Args(kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkloadFloor)->Args(kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkloadRatio)->Args(kDefault)->Iterations(3)->Unit(benchmark::kMillisecond);
// The curve: per-frame cost against updaters, then against waiting sequences.
BENCHMARK(BM_Workload)
    ->Args({1000, 0, 0})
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
