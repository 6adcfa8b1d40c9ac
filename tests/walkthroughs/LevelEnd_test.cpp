// A level ends once, however it ends: skipped (as a rewarded ad's reward
// does) during its cutscene, a dialogue or a mini-game, every level of the
// real scene files sends one outcome event and leaves one panel open, also
// long after its race, clock or story would have ended it again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/InputScript.h"
#include "engine/services/AnalyticsMemory.h"
#include "engine/timeline/Timeline.h"
#include "flow/LevelManager.h"
#include "player/GameManager.h"
#include "story/LevelTimer.h"
#include "support/TestEngine.h"
#include "walkthroughs/Walkthrough.h"

using ORV::LevelTimer;
using testing_support::TestEngine;

namespace {

enum class Moment { Cutscene, Dialogue, MiniGame };

const char* name(Moment m) {
  switch (m) {
    case Moment::Cutscene:
      return "cutscene";
    case Moment::Dialogue:
      return "dialogue";
    case Moment::MiniGame:
      return "mini-game";
  }
  return "?";
}

bool cutsceneRuns(engine::Engine& e) {
  for (auto* d : e.findObjectsOfType<engine::TimelineDirector>())
    if (d->isPlaying()) return true;
  return false;
}

// A game of the level under way: a race, a throw game, the pose task, a
// count-down, or a running clock.
bool miniGameRuns(engine::Engine& e) {
  static const std::set<std::string> kinds = {"RacingScript", "SwimmingScript", "Archery",
                                              "BasketBall",   "ChangePoseTask", "The321Sequence"};
  bool found = false;
  e.forEachObject(
      [&](engine::SceneObject& o) {
        for (const auto& c : o.components())
          if (c->alive() && c->isActiveAndEnabled() && kinds.contains(c->typeName())) found = true;
        if (auto* timer = o.getComponent<LevelTimer>(); timer && timer->running()) found = true;
      },
      false);
  return found;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = std::min(text.find('\n', from), text.size());
    out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

struct LevelRun {
  TestEngine e;
  std::shared_ptr<engine::MemoryAnalytics> analytics;
  std::vector<std::string> errors;

  explicit LevelRun(int level)
      : e(ORV_SOURCE_DATA_DIR "/scenes"), analytics(std::make_shared<engine::MemoryAnalytics>(*e)) {
    e->provide<engine::AnalyticsSdk>(analytics);
    e->log().addSink([this](engine::LogLevel l, const std::string& line) {
      if (l == engine::LogLevel::Error && line.find("tagged \"BGM\"") == std::string::npos)
        errors.push_back(line);
    });
    e->settings().set("SelectedLevel", level);
    e->settings().set("UnlockedLevels", level + 1);
    EXPECT_TRUE(e->loadScene("Gameplay", engine::LoadMode::Single));
  }
  bool active(const std::string& path) { return e.find(path).activeSelf(); }
  size_t count(const std::string& event) {
    const auto& ev = analytics->events();
    return static_cast<size_t>(std::count(ev.begin(), ev.end(), event));
  }
};

// Plays the level's win walkthrough until `reached`, at most its length.
bool playUntil(LevelRun& r, const walkthroughs::Walkthrough& w,
               const std::function<bool()>& reached) {
  // The walkthrough as a player who does not leave: without its press on
  // the complete panel and its quit.
  std::string kept;
  for (const std::string& line : splitLines(testing_support::readFile(w.file)))
    if (line.find("CompletePanel") == std::string::npos && line.find(" quit") == std::string::npos)
      kept += line + "\n";
  r.e->system<engine::InputScriptSystem>().setScript(
      engine::InputScript::parse(kept, w.file.filename().string()));
  for (double t = 0; t < w.seconds; t += 1.0 / 30) {
    r.e.frame(1.0 / 30);
    if (r.e->time().time > 1.5 && reached()) return true;
  }
  return false;
}

class LevelEnd : public ::testing::TestWithParam<int> {};

TEST_P(LevelEnd, ASkipInItsCutsceneADialogueOrAGameEndsTheLevelOnce) {
  const int level = GetParam();
  const auto script = walkthroughs::winOf(ORV_SOURCE_DATA_DIR "/input", level);
  ASSERT_TRUE(script) << "no win walkthrough of level " << level;
  const walkthroughs::Walkthrough w = walkthroughs::load(*script);
  int skipped = 0;
  for (Moment m : {Moment::Cutscene, Moment::Dialogue, Moment::MiniGame}) {
    SCOPED_TRACE(std::string("skipped in its ") + name(m));
    LevelRun r(level);
    const bool reached = playUntil(r, w, [&] {
      switch (m) {
        case Moment::Cutscene:
          return cutsceneRuns(*r.e);
        case Moment::Dialogue:
          return r.e.logged("dialogue: ");
        case Moment::MiniGame:
          return miniGameRuns(*r.e);
      }
      return false;
    });
    // Not every level has a game of its own.
    if (!reached && m == Moment::MiniGame) continue;
    ASSERT_TRUE(reached) << "the walkthrough never got there";
    // What a watched ad's reward does.
    ORV::GameManager::Instance()->SkipLevel();
    // The script plays on, as a player who goes on tapping would, and for
    // long enough for any race, clock or story step left to end the level
    // again.
    r.e.run(50.0, 1.0 / 30);

    const std::string n = std::to_string(level);
    EXPECT_EQ(r.count("Level_completed_mode_1_" + n), 1u);
    EXPECT_EQ(r.count("Level_failed_mode_1_" + n), 0u);
    EXPECT_TRUE(r.active("HUD/CompletePanel"));
    EXPECT_FALSE(r.active("HUD/FailPanel"));
    EXPECT_FALSE(r.active("HUD/PausePanel"));
    EXPECT_FALSE(r.active("HUD/EndingPanel"));
    EXPECT_FALSE(r.active("HUD/HintPanel"));
    // A slow motion cut short does not outlive the level.
    EXPECT_DOUBLE_EQ(r.e->time().timeScale, 1.0);
    EXPECT_EQ(r.errors, std::vector<std::string>());
    ++skipped;
  }
  EXPECT_GE(skipped, 2);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelEnd, ::testing::Range(0, 10));

}  // namespace
