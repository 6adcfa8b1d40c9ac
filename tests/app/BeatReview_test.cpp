// The editor's review of a walkthrough's beats: judged headless beside a
// running game, each beat with what was up on the screen and its findings'
// marks, and a beat held in an engine of its own while the game's engine
// and its managers stay as they were.

#include "app/Beats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Text.h"
#include "flow/UI_Manager.h"
#include "support/TestEngine.h"

namespace {

const std::string kFixtures = ORV_FIXTURES_DIR "/direct";

std::string marksOf(const editor::BeatFinding& f) {
  std::string out;
  for (const editor::BeatMark& m : f.marks)
    out += (out.empty() ? "" : ", ") + m.role + " " + m.path;
  return out;
}

// The game the editor runs over: the same yard, with its own UI manager.
struct Game {
  testing_support::TestEngine engine{kFixtures + "/scenes"};
  ORV::UI_Manager* ui = nullptr;
  Game() {
    EXPECT_TRUE(engine->loadScene("PlayYard"));
    engine.frame();
    ui = ORV::UI_Manager::Instance();
  }
  // Nothing of the review reached it.
  void expectUntouched() {
    EXPECT_EQ(engine::Engine::current(), &engine.get());
    EXPECT_EQ(ORV::UI_Manager::Instance(), ui);
    EXPECT_EQ(engine.find("Player").position(), glm::vec3(0.0f));
    EXPECT_EQ(engine.component<engine::Text>("HUD/Hint").text, "");
  }
};

TEST(BeatReview, JudgesAWalkthroughBesideTheGameWithEachFindingsMarks) {
  Game game;
  auto review = orv::makeBeatReview(kFixtures + "/scenes", 1);
  const editor::Review r = review->judge(kFixtures + "/level0_yard_lose.txt");
  game.expectUntouched();
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.level, 0);
  ASSERT_EQ(r.beats.size(), 1u);
  const editor::ReviewedBeat& b = r.beats[0];
  EXPECT_EQ(b.kind, "dialogue");
  EXPECT_EQ(b.text, "Lena: Over here!");
  EXPECT_NEAR(b.time, 1.5, 0.02);
  EXPECT_GE(b.judgedAt, b.time);
  EXPECT_TRUE(b.hasShot);
  EXPECT_EQ(b.shot.position, glm::vec3(0, 1.6f, -4));
  ASSERT_EQ(b.findings.size(), 1u);
  EXPECT_EQ(b.findings[0].fault, "speaker");
  EXPECT_EQ(b.findings[0].message, "speaker's head hidden by Pole");
  EXPECT_EQ(marksOf(b.findings[0]), "speaker Lena, in the way Pole");
  // A list outlives the run it came from: it holds paths, not objects.
  for (const editor::BeatMark& m : b.findings[0].marks) EXPECT_EQ(m.object, nullptr);

  // A script that is no walkthrough says so and leaves the game as it was.
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "plain.txt") << "1 log hello\n";
  const editor::Review bad = review->judge(dir.path() / "plain.txt");
  EXPECT_NE(bad.error.find("walkthrough: level=N"), std::string::npos) << bad.error;
  EXPECT_TRUE(bad.beats.empty());
  game.expectUntouched();
}

TEST(BeatReview, FindsTheGamesWalkthroughsAsTheDirectorDoes) {
  const auto scripts = orv::makeBeatReview(ORV_SOURCE_DATA_DIR "/scenes", 1)->walkthroughs();
  std::vector<std::string> names;
  for (const auto& s : scripts) names.push_back(s.filename().string());
  EXPECT_NE(std::find(names.begin(), names.end(), "level1_race_win.txt"), names.end());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "level0_firstday_win.txt");
}

TEST(BeatReview, ListsWhatWasUpAndHoldsABeatInAnEngineOfItsOwn) {
  Game game;
  auto review = orv::makeBeatReview(kFixtures + "/scenes", 1);
  const editor::Review r = review->judge(kFixtures + "/level0_yard_review.txt");
  game.expectUntouched();
  ASSERT_EQ(r.error, "");
  ASSERT_GE(r.beats.size(), 3u);
  EXPECT_EQ(r.beats[0].kind, "hint");
  EXPECT_EQ(r.beats[0].text, "Walk to the line");
  // The hint stays up through the samples of play after it.
  size_t off = r.beats.size();
  for (size_t i = 0; i < r.beats.size(); ++i) {
    EXPECT_EQ(r.beats[i].hints, std::vector<std::string>{"Walk to the line"}) << i;
    EXPECT_TRUE(r.beats[i].panels.empty()) << i;
    for (const auto& f : r.beats[i].findings)
      if (f.message == "player off screen" && off == r.beats.size()) off = i;
  }
  ASSERT_LT(off, r.beats.size()) << "no beat with the player off screen";
  EXPECT_EQ(r.beats[off].kind, "play");

  std::string error;
  auto held = review->hold(r, off, error);
  ASSERT_TRUE(held) << error;
  game.expectUntouched();
  EXPECT_EQ(held->beat().step, r.beats[off].step);
  ASSERT_EQ(held->beat().findings.size(), r.beats[off].findings.size());
  const editor::BeatFinding* offScreen = nullptr;
  for (const auto& f : held->beat().findings)
    if (f.message == "player off screen") offScreen = &f;
  ASSERT_NE(offScreen, nullptr);
  ASSERT_EQ(offScreen->marks.size(), 1u);
  const editor::BeatMark& mark = offScreen->marks[0];
  EXPECT_EQ(mark.path, "Player");
  // The held engine stands at the beat: Sam where the script put him, the
  // mark on its own object of his.
  held->within([&](engine::Engine& e) {
    EXPECT_NE(&e, &game.engine.get());
    EXPECT_EQ(engine::Engine::current(), &e);
    EXPECT_EQ(mark.object, e.findObject("Player"));
    EXPECT_EQ(e.findObject("Player")->position(), glm::vec3(50, 0, 0));
    EXPECT_NE(ORV::UI_Manager::Instance(), game.ui);
    EXPECT_EQ(e.findObject("HUD/Hint")->getComponent<engine::Text>()->text, "Walk to the line");
  });
  game.expectUntouched();
  game.engine.frame();
  held.reset();
  game.expectUntouched();

  EXPECT_FALSE(review->hold(r, r.beats.size(), error));
  EXPECT_EQ(error, "no beat " + std::to_string(r.beats.size() + 1) + " in level0_yard_review.txt");
}

}  // namespace
