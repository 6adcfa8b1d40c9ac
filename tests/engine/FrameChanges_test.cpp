// What a frame does when components change the scene under it: the lists of a
// frame are those of its start, and every change still shows at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Reflection.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

std::vector<std::string> g_journal;

// Journals its hooks; `onUpdate` runs once, in its first update.
class Actor : public engine::Component {
 public:
  std::function<void(Actor&)> onUpdate;
  void awake() override { note("awake"); }
  void start() override { note("start"); }
  void update() override {
    note("update");
    if (auto f = std::exchange(onUpdate, nullptr)) f(*this);
  }
  void lateUpdate() override { note("late"); }
  void onDestroy() override { note("destroy"); }
  void note(const char* what) { g_journal.push_back(object().name() + ":" + what); }
};

// Waits in one of the ways a sequence can, then journals.
class Sleeper : public engine::Component {
 public:
  engine::Sequence Sleep(std::string tag, int kind, std::function<void()> then = {}) {
    switch (kind) {
      case 0:
        co_await engine::wait(0.5);
        break;
      case 1:
        co_await engine::waitRealtime(0.5);
        break;
      case 2:
        co_await engine::nextFrame();
        break;
      default: {
        const double at = engine().time().time + 0.4995;
        co_await engine::waitUntil([this, at] { return engine().time().time >= at; });
      }
    }
    g_journal.push_back(tag);
    if (then) then();
  }
};

}  // namespace

ENGINE_COMPONENT(Actor, "FrameActor") {}
ENGINE_COMPONENT(Sleeper, "FrameSleeper") {}

namespace {

const char* kThree = R"({"objects": [
  {"name": "A", "components": [{"type": "FrameActor"}]},
  {"name": "B", "components": [{"type": "FrameActor"}]},
  {"name": "C", "active": false, "components": [{"type": "FrameActor"}]}]})";

struct Change {
  const char* name;
  std::function<void(TestEngine&, Actor& a)> make;  // run inside A's first update
  std::vector<std::string> frame;                   // the journal of that frame
  std::vector<std::string> next;                    // and of the one after
};

class FrameChanges : public testing::TestWithParam<Change> {};

TEST_P(FrameChanges, ShowAtOnceAndJoinTheNextFrame) {
  TestEngine e;
  e.load(kThree);
  g_journal.clear();
  e.component<Actor>("A").onUpdate = [&](Actor& a) { GetParam().make(e, a); };
  e.frame();
  EXPECT_EQ(g_journal, GetParam().frame);
  g_journal.clear();
  e.frame();
  EXPECT_EQ(g_journal, GetParam().next);
}

const std::vector<std::string> kSteady = {"A:update", "B:update", "A:late", "B:late"};

INSTANTIATE_TEST_SUITE_P(
    Engine, FrameChanges,
    testing::Values(
        Change{"DeactivateLater",
               [](TestEngine& e, Actor&) { e.find("B").setActive(false); },
               {"A:start", "B:start", "A:update", "A:late"},
               {"A:update", "A:late"}},
        Change{"DisableLater",
               [](TestEngine& e, Actor&) { e.component<Actor>("B").setEnabled(false); },
               {"A:start", "B:start", "A:update", "A:late"},
               {"A:update", "A:late"}},
        Change{"DestroyLater",
               [](TestEngine& e, Actor&) { e->destroy(e.find("B")); },
               {"A:start", "B:start", "A:update", "A:late", "B:destroy"},
               {"A:update", "A:late"}},
        // Wakes at once, starts and updates from the next frame on.
        Change{"ActivateInactive",
               [](TestEngine& e, Actor&) { e.find("C").setActive(true); },
               {"A:start", "B:start", "A:update", "C:awake", "B:update", "A:late", "B:late"},
               {"C:start", "A:update", "B:update", "C:update", "A:late", "B:late", "C:late"}},
        Change{"AddComponent",
               [](TestEngine& e, Actor&) { e.find("B").addComponent<Actor>(); },
               {"A:start", "B:start", "A:update", "B:awake", "B:update", "A:late", "B:late"},
               {"B:start", "A:update", "B:update", "B:update", "A:late", "B:late", "B:late"}},
        // Moved under an inactive parent: as good as deactivated.
        Change{"ReparentUnderInactive",
               [](TestEngine& e, Actor&) { e.find("B").setParent(&e.find("C")); },
               {"A:start", "B:start", "A:update", "A:late"},
               {"A:update", "A:late"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineSequences, DueInOneFrameTheyResumeInStartOrderWhateverTheirWait) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "S", "components": [{"type": "FrameSleeper"}]},
                         {"name": "T", "components": [{"type": "FrameSleeper"}]}]})");
  g_journal.clear();
  auto& s = e.component<Sleeper>("S");
  auto& t = e.component<Sleeper>("T");
  e.run(0.45);
  // The condition and the two clocks fall due in the same frame; the frame
  // wait, started later, resumes in the frame after its start.
  t.startSequence(t.Sleep("t-real", 1));
  s.startSequence(s.Sleep("s-game", 0));
  t.startSequence(t.Sleep("t-until", 3, [&] { e.find("S").setActive(false); }));
  s.startSequence(s.Sleep("s-game-stopped", 0));
  e.run(0.45);
  EXPECT_TRUE(g_journal.empty());
  e.run(0.1);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"t-real", "s-game", "t-until"}));
  e.find("S").setActive(true);
  s.startSequence(s.Sleep("s-next", 2));
  EXPECT_EQ(g_journal.size(), 3u);
  e.frame();
  EXPECT_EQ(g_journal.back(), "s-next");
  e.run(2.0);
  EXPECT_EQ(g_journal.size(), 4u) << "a stopped sequence never resumes";
}

TEST(EngineObjects, EveryTeardownHookRunsOnceInOrderWhenManyGoTogether) {
  TestEngine e;
  std::string scene = R"({"objects": [)";
  for (int i = 0; i < 50; ++i)
    scene += std::string(i ? "," : "") + R"({"name": "R)" + std::to_string(i) +
             R"(", "components": [{"type": "FrameActor"}, {"type": "FrameSleeper"}],
               "children": [{"name": "K", "components": [{"type": "FrameActor"}]}]})";
  engine::Scene& loaded = e.load(scene + "]}");
  for (int i = 0; i < 50; ++i) {
    auto& sleeper = e.component<Sleeper>("R" + std::to_string(i));
    sleeper.startSequence(sleeper.Sleep("never", 0));
  }
  e.frame();
  g_journal.clear();
  // A child destroyed ahead of its parent in the same frame still goes once.
  e.find("R3").getComponent<Actor>()->onUpdate = [&](Actor&) {
    e->destroy(e.find("R7/K"));
    e->destroy(e.find("R7"));
  };
  e.frame();
  std::vector<std::string> gone;
  for (auto& line : g_journal)
    if (line.ends_with(":destroy")) gone.push_back(line);
  EXPECT_EQ(gone, (std::vector<std::string>{"K:destroy", "R7:destroy"}));

  g_journal.clear();
  e->unloadScene(loaded);
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i)
    if (i != 7)
      expected.insert(expected.end(), {"R" + std::to_string(i) + ":destroy", "K:destroy"});
  EXPECT_EQ(g_journal, expected);
  e.run(1.0);
  EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "never"), 0);
  EXPECT_TRUE(e->scenes().empty());
}

}  // namespace
