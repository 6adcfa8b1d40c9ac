// Every level walkthrough in data/input/ played headless through `orv run`,
// one test per script, and the checks that judge such a run.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/OrvProcess.h"
#include "support/TestEngine.h"
#include "walkthroughs/EveryWalkthrough.h"
#include "walkthroughs/Walkthrough.h"

using testing_support::TempDir;
using namespace walkthroughs;

namespace {

// Plays real scripts against the game and also tests the harness that judges them. Script text
// goes through parse or load into a Walkthrough, a run is recorded as a Played, and firstProblem
// or problemOf compares the two and returns either nothing or a message. The judge tests start no
// process: they fill in a Played by hand, spoil it and look for a fragment of the message. The
// later tests read the real scenes and scripts, and the whole-game test passes one data folder
// from step to step, so its steps depend on their order.
class LevelWalkthrough : public EveryWalkthrough {};

TEST_P(LevelWalkthrough, PlaysAsItsHeaderSays) {
  const Played p = play(walkthrough, dir.path() / "data");
  const auto problem = problemOf(walkthrough, p);
  // An empty optional means the run passed. Dereferencing it here is sound because gtest evaluates
  // the streamed text only when the expectation has failed, and then there is a message.
  EXPECT_FALSE(problem) << *problem;
}

ORV_EVERY_WALKTHROUGH(LevelWalkthrough);

// ---- the header -------------------------------------------------------------

struct HeaderCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* name;
  const char* text;
  const char* error;  // nullptr: reads
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of HeaderCase.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

// The plain TESTs further down share this name but not the fixture. That works because the
// parameterised cases are registered as Harness/WalkthroughHeader, which gtest counts as a
// separate suite.
class WalkthroughHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WalkthroughHeader, ReadsOrNamesTheFault) {
  const HeaderCase& c = GetParam();
  if (!c.error) {
    EXPECT_NO_THROW(parse(c.text, "w.txt"));
    return;
  }
  try {
    parse(c.text, "w.txt");
    // Reached only when parse returns normally. Without it a faulty header that was accepted would
    // pass the test unnoticed.
    ADD_FAILURE() << "read without error";
  } catch (const WalkthroughError& e) {
    // Only a fragment has to match, so the wording around it may change. An exception of another
    // type is not caught here and fails the test.
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Harness, WalkthroughHeader,
    ::testing::Values(
        HeaderCase{"Plain", "# walkthrough: level=3 seconds=90 outcome=fail\n1 quit\n", nullptr},
        HeaderCase{"NoHeader", "# expect: x\n1 quit\n", "no \"# walkthrough:"},
        HeaderCase{"TwoHeaders",
                   "# walkthrough: level=1 seconds=9 outcome=fail\n"
                   "# walkthrough: level=1 seconds=9 outcome=fail\n",
                   "w.txt:2: a second"},
        HeaderCase{"UnknownKey", "# walkthrough: level=1 seconds=9 outcome=fail speed=2\n",
                   "unknown key \"speed\""},
        HeaderCase{"MissingOutcome", "# walkthrough: level=1 seconds=9\n", "no outcome="},
        HeaderCase{"BadOutcome", "# walkthrough: level=1 seconds=9 outcome=won\n",
                   "bad outcome \"won\""},
        HeaderCase{"LevelNotANumber", "# walkthrough: level=one seconds=9 outcome=fail\n",
                   "bad level"},
        HeaderCase{"NegativeSeconds", "# walkthrough: level=1 seconds=-4 outcome=fail\n",
                   "bad seconds"},
        HeaderCase{"SecondsWithUnit", "# walkthrough: level=1 seconds=9s outcome=fail\n",
                   "bad seconds"},
        HeaderCase{"EmptyExpect", "# walkthrough: level=1 seconds=9 outcome=fail\n#expect:\n",
                   "w.txt:2: expect: with nothing"},
        HeaderCase{"TwoDecidingLines",
                   "# walkthrough: level=1 seconds=9 outcome=fail\n"
                   "# decided-by: lap: kit 5/5\n# decided-by: lap: dorian 5/5\n",
                   "w.txt:3: a second \"# decided-by:\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The text mixes spacings on purpose: extra blanks around "walkthrough:" and none before the last
// "expect:" must both read. The opening remark is no header and must be passed over.
TEST(WalkthroughHeader, KeepsTheExpectationsInOrder) {
  const Walkthrough w = parse(
      "# A level.\n"
      "#   walkthrough:  level=4 seconds=75.5 outcome=complete\n"
      "# expect: Lena: Smile!\n"
      "# expect-event: UserIsPlaying_LevelNo_Mode_1_4\n"
      "#expect: photo taken\n"
      "# decided-by: photo taken\n"
      "2 press HUD/Start  # expect: not a header line\n",
      "w.txt");
  EXPECT_EQ(w.level, 4);
  EXPECT_DOUBLE_EQ(w.seconds, 75.5);
  EXPECT_TRUE(w.complete);
  // Two entries, not three: the "# expect:" that trails the press command belongs to an input line
  // and is not collected. The first entry also shows that a colon inside the expected text is
  // kept.
  EXPECT_EQ(w.expects, (std::vector<std::string>{"Lena: Smile!", "photo taken"}));
  EXPECT_EQ(w.expectEvents, std::vector<std::string>{"UserIsPlaying_LevelNo_Mode_1_4"});
  // Derived from the header, not from an expect-event line: level=4 gives the final 4 and
  // outcome=complete gives "completed".
  EXPECT_EQ(w.outcomeEvent(), "Level_completed_mode_1_4");
  EXPECT_EQ(w.decidedBy, "photo taken");
}

TEST(WalkthroughHeader, TheFileNameMustAgreeWithIt) {
  TempDir dir;
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // returned path is loaded.
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir.path() / name) << text;
    return dir.path() / name;
  };
  EXPECT_NO_THROW(
      load(write("level2_hoops_lose.txt", "# walkthrough: level=2 seconds=9 outcome=fail\n")));
  // The outcome agrees with "win" here; only the level differs, 3 in the name and 2 in the header.
  EXPECT_THROW(
      load(write("level3_cup_win.txt", "# walkthrough: level=2 seconds=9 outcome=complete\n")),
      WalkthroughError);
  // The reverse case: the level agrees, but the name says win and the header says fail.
  EXPECT_THROW(
      load(write("level2_hoops_win.txt", "# walkthrough: level=2 seconds=9 outcome=fail\n")),
      WalkthroughError);
  // Empty files are enough from here on, since discover picks by name and does not need a valid
  // header. "draw" is neither win nor lose, so that file must be left out, as must notes.txt.
  write("level10_extra_win.txt", "");
  write("level1_race_draw.txt", "");
  write("notes.txt", "");
  std::vector<std::string> found;
  for (auto& p : discover(dir.path())) found.push_back(p.filename().string());
  // Levels sort as numbers: plain text order would put level10 before level2. The files written
  // for the load checks above are still in the folder and are listed too.
  EXPECT_EQ(found, (std::vector<std::string>{"level2_hoops_lose.txt", "level2_hoops_win.txt",
                                             "level3_cup_win.txt", "level10_extra_win.txt"}));
}

// ---- judging a run ------------------------------------------------------------

Walkthrough winOfLevel2() {
  return parse(
      "# walkthrough: level=2 seconds=60 outcome=complete\n"
      "# expect: Dorian: Ready?\n"
      "# expect: Basket: 5/5\n"
      "# expect-event: UserIsPlaying_LevelNo_Mode_1_2\n"
      "# expect-event: Level_completed_mode_1_2\n",
      "level2_hoops_win.txt");
}

// A run that meets winOfLevel2 in full. The judge tests take a fresh copy and change one aspect,
// so a reported problem can come only from that change; altering a line here may shift the indices
// those cases use.
Played goodRun() {
  Played p;
  p.code = 0;
  p.out = {"Level Prefs Initialized!", "Dorian: Ready?", "Basket: 5/5", "run: 3600 frames"};
  p.err = {"warning: LoadOrvController: no menu music to silence"};
  p.events = {"UserIsPlaying_LevelNo_Mode_1_2", "Level_completed_mode_1_2",
              "UserIsPlaying_LevelNo_Mode_1_3"};
  p.unlockedBefore = 3;  // level 2 is the newest
  // One past the level just won, 2 + 1, which is what must be stored after winning the newest
  // level.
  p.selectedLevel = 3;
  return p;
}

struct JudgeCase {
  const char* name;
  // A plain function pointer: the lambdas in the table convert to it only as long as they capture
  // nothing.
  void (*spoil)(Played&);
  const char* problem;  // nullptr: passes
};

void PrintTo(const JudgeCase& c, std::ostream* os) {
  *os << c.name;
}

class WalkthroughJudge : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(WalkthroughJudge, NamesTheFirstFault) {
  Played p = goodRun();
  GetParam().spoil(p);
  const auto problem = firstProblem(winOfLevel2(), p);
  if (!GetParam().problem) {
    EXPECT_FALSE(problem) << *problem;
    return;
  }
  // Must be an ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find(GetParam().problem), std::string::npos) << *problem;
}

// The spoilers index into goodRun. MissingLine erases out[2], the Basket line, so expect 1 is
// still met and expect 2 is the one named. LinesOutOfOrder swaps out[1] and out[2]: both texts are
// logged, but Basket now comes before Dorian and is not found after it.
INSTANTIATE_TEST_SUITE_P(
    Harness, WalkthroughJudge,
    ::testing::Values(
        JudgeCase{"AGoodRunPasses", [](Played&) {}, nullptr},
        JudgeCase{"ExitCode", [](Played& p) { p.code = 1; }, "exited with 1"},
        // Missing menu music is a warning; were it an error, it would count.
        JudgeCase{"MenuMusicAsAnError",
                  [](Played& p) {
                    p.err = {
                        "error: LoadOrvController: no menu music to silence (no active "
                        "object tagged \"BGM\")"};
                  },
                  "logged \"error: LoadOrvController"},
        JudgeCase{"DataError",
                  [](Played& p) { p.err.push_back("error: Levels/Level2/Game: BasketBall: x"); },
                  "logged \"error: Levels/Level2/Game"},
        JudgeCase{"InputThatMissed",
                  [](Played& p) { p.err.push_back("warning: input: line 4: no object \"X\""); },
                  "line 4"},
        JudgeCase{"IgnoredPress",
                  [](Played& p) { p.out.push_back("press HUD/Go: ignored (inactive)"); },
                  "a press did nothing"},
        JudgeCase{"NoOutcome", [](Played& p) { p.events = {"UserIsPlaying_LevelNo_Mode_1_2"}; },
                  "no analytics event \"Level_completed_mode_1_2\" (last event: "
                  "\"UserIsPlaying_LevelNo_Mode_1_2\")"},
        JudgeCase{"BothOutcomes", [](Played& p) { p.events.push_back("Level_failed_mode_1_2"); },
                  "also sent \"Level_failed_mode_1_2\""},
        JudgeCase{"MissingLine", [](Played& p) { p.out.erase(p.out.begin() + 2); },
                  "expect 2 \"Basket: 5/5\" not logged after expect 1 \"Dorian: Ready?\""},
        JudgeCase{"LinesOutOfOrder", [](Played& p) { std::swap(p.out[1], p.out[2]); },
                  "expect 2 \"Basket: 5/5\""},
        JudgeCase{"EventsOutOfOrder", [](Played& p) { std::swap(p.events[0], p.events[1]); },
                  "expect-event 2 \"Level_completed_mode_1_2\" not sent after"},
        JudgeCase{"NoNextLevel", [](Played& p) { p.selectedLevel = 2; }, "level 3 is not stored"},
        // An older level played again: "Next level" replays it.
        JudgeCase{"AnOlderLevelIsPlayedAgain",
                  [](Played& p) {
                    // Six open levels are 0 to 5, so level 2 is no longer the newest and the
                    // stored level has to stay 2.
                    p.unlockedBefore = 6;
                    p.selectedLevel = 2;
                  },
                  nullptr},
        JudgeCase{"AnOlderLevelMovedOn",
                  [](Played& p) {
                    p.unlockedBefore = 6;
                    p.selectedLevel = 3;
                  },
                  "level 2 is not stored"}),
    [](const auto& info) { return std::string(info.param.name); });

// One log line meets one expectation: the next is looked for after it.
TEST(WalkthroughJudge, OneLineMeetsOneExpectation) {
  Walkthrough w = winOfLevel2();
  // "Ready?" also occurs within "Dorian: Ready?", the line that meets the first expectation.
  // Nothing after that line contains it, so the run fails until Sam's line is inserted behind it.
  w.expects = {"Dorian: Ready?", "Ready?"};
  Played p = goodRun();
  EXPECT_TRUE(firstProblem(w, p));
  p.out.insert(p.out.begin() + 2, "Sam: Ready?");
  EXPECT_FALSE(firstProblem(w, p)) << *firstProblem(w, p);
}

// A run that fails for another reason than the deciding line, or late.
TEST(WalkthroughJudge, TheOutcomeMustFollowTheDecidingLine) {
  Walkthrough w = parse(
      "# walkthrough: level=1 seconds=70 outcome=fail\n"
      "# decided-by: lap: dorian 5/5\n",
      "level1_race_lose.txt");
  // out and outFrames run in parallel, as do events and eventTimes. Lines carry frame numbers and
  // events carry seconds, at 60 frames a second.
  auto run = [](long lapFrame, double failTime) {
    Played p;
    p.code = 0;
    p.out = {"race: go", "lap: dorian 5/5", "lap: kit 5/5"};
    p.outFrames = {1700, lapFrame, 3636};
    p.events = {"UserIsPlaying_LevelNo_Mode_1_1", "Level_failed_mode_1_1"};
    p.eventTimes = {1.0, failTime};
    return p;
  };
  struct Case {
    long lap;
    double fail;
    bool passes;
  };
  // The failure may come from 0 to 2 frames after the deciding line. With the lap at frame 3000,
  // or 50 s, frames 3000 and 3002 pass while 3003 is too late and 2999 too early.
  for (const Case& c : {Case{3000, 3000 / 60.0, true}, Case{3000, 3002 / 60.0, true},
                        Case{3000, 3003 / 60.0, false}, Case{3000, 2999 / 60.0, false},
                        // Kit's fifth lap 10 s later failed the level instead.
                        Case{3000, 3636 / 60.0, false}}) {
    SCOPED_TRACE(testing::Message() << "lap at " << c.lap << ", fail at " << c.fail * 60.0);
    const auto problem = firstProblem(w, run(c.lap, c.fail));
    EXPECT_EQ(!problem, c.passes) << problem.value_or("");
    if (problem) {
      EXPECT_NE(problem->find("deciding line \"lap: dorian 5/5\""), std::string::npos);
    }
  }
  Played quiet = run(3000, 50.0);
  // The line and its frame are erased together, or Kit's lap would be paired with the wrong frame.
  // The failure time of 50 s is left as in a passing case, so only the absent line can be the
  // fault.
  quiet.out.erase(quiet.out.begin() + 1);
  quiet.outFrames.erase(quiet.outFrames.begin() + 1);
  EXPECT_EQ(firstProblem(w, quiet), "the deciding line \"lap: dorian 5/5\" was not logged");
}

// A skip by a rewarded ad: from the fail panel the level is lost once and
// then won once, in that order; from the pause panel it is won once.
TEST(WalkthroughJudge, ASkippedLevelEndsOnceByEachWay) {
  const std::string lost = "Level_failed_mode_1_2", won = "Level_completed_mode_1_2";
  struct Case {
    const char* skipped;
    std::vector<std::string> ends;  // the outcome events, in order
    const char* problem;            // nullptr: passes
  } cases[] = {
      {"fail", {lost, won}, nullptr},
      {"fail", {won}, "must send \"Level_failed_mode_1_2\" once and then"},
      {"fail", {won, lost}, "must send"},
      {"fail", {lost, won, won}, "must send"},
      {"fail", {lost, lost, won}, "must send"},
      {"pause", {won}, nullptr},
      {"pause", {won, won}, "sent 2 times"},
      {"pause", {lost, won}, "also sent \"Level_failed_mode_1_2\""},
  };
  for (const Case& c : cases) {
    Walkthrough w = parse(std::string("# walkthrough: level=2 seconds=60 outcome=complete "
                                      "scene=Splash skipped=") +
                              c.skipped + "\n",
                          "level2_skip_win.txt");
    EXPECT_EQ(w.scene, "Splash");
    // Only the events are replaced. Exit code, log and stored level stay those of a good win, so
    // the number and order of the outcomes decide the verdict.
    Played p = goodRun();
    p.events = {"UserIsPlaying_LevelNo_Mode_1_2"};
    p.events.insert(p.events.end(), c.ends.begin(), c.ends.end());
    p.events.push_back("UserIsPlaying_LevelNo_Mode_1_3");
    const auto problem = firstProblem(w, p);
    SCOPED_TRACE(testing::Message() << c.skipped << ": " << testing::PrintToString(c.ends));
    if (!c.problem) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
  // Only "fail" and "pause" are used as skip values above; an unknown one is refused when the
  // header is read, before anything is judged.
  EXPECT_THROW(parse("# walkthrough: level=2 seconds=9 outcome=complete skipped=menu\n", "w.txt"),
               WalkthroughError);
}

// Once all ten are open, "Next level" draws one at random: after the last
// level, and after whichever level the draw picked.
TEST(WalkthroughJudge, WithAllTenOpenTheNextLevelIsRandom) {
  for (int level : {9, 4}) {
    SCOPED_TRACE(level);
    Walkthrough w = winOfLevel2();
    w.level = level;
    // The expectations of level 2 would not fit the changed level and would fail the run for the
    // wrong reason.
    w.expects.clear();
    w.expectEvents.clear();
    Played p = goodRun();
    p.events = {w.outcomeEvent()};
    p.unlockedBefore = 10;
    p.selectedLevel = level + 1;
    // The stored level is the same in both checks, level + 1, which for level 9 is 10 and no level
    // at all. Only the added PlayingRandomLevel line turns the fault into a pass.
    EXPECT_TRUE(firstProblem(w, p));
    p.out.push_back("PlayingRandomLevel");
    EXPECT_FALSE(firstProblem(w, p));
  }
}

}  // namespace

namespace {

// ---- what decides a lost race ----------------------------------------------------

// Dorian's fifth lap that no longer fails level 1 (his counter's OnLose
// emptied): Kit's fifth lap fails it later, and only the deciding line
// tells the two runs apart.
TEST(DecidingLine, DorianWithoutOnLoseFailsTheLevelOneLoss) {
  TempDir dir;
  const auto scenes = dir.path() / "scenes";
  // The edit below is made in a copy, so the source scenes that other tests read stay as they are.
  std::filesystem::copy(ORV_SOURCE_DATA_DIR "/scenes", scenes,
                        std::filesystem::copy_options::recursive);
  const auto level1 = scenes / "parts" / "levels" / "Level1.json";
  std::string text = testing_support::readFile(level1);
  const size_t counter = text.find("Standings/Dorian/Count:Text");
  ASSERT_NE(counter, std::string::npos);
  // Searching from Dorian's counter onwards skips any OnLose listed earlier. The test relies on
  // the first one after that name being his.
  const size_t open = text.find("\"OnLose\": [", counter);
  ASSERT_NE(open, std::string::npos);
  size_t close = text.find('[', open);
  // Finds the bracket that closes the list, counting nested ones. The scan starts on the opening
  // bracket, so depth is 1 before the first test for 0; for "[[x]]" it goes 1, 2, 1, 0 and stops
  // at the last character.
  for (int depth = 0; close < text.size(); ++close) {
    depth += text[close] == '[' ? 1 : text[close] == ']' ? -1 : 0;
    if (depth == 0) break;
  }
  ASSERT_LT(close, text.size());
  // close + 1 - open takes in the closing bracket, so whatever follows the list stays in place and
  // the JSON remains well formed.
  text.replace(open, close + 1 - open, "\"OnLose\": []");
  std::ofstream(level1, std::ios::trunc) << text;

  Walkthrough w = load(kInput / "level1_race_lose.txt");
  // Guards the premise: if the script were decided by another line, the checks below would prove
  // nothing about Dorian.
  ASSERT_EQ(w.decidedBy, "lap: dorian 5/5");
  const Played p = play(w, dir.path() / "data", {}, scenes);
  const auto problem = firstProblem(w, p);
  ASSERT_TRUE(problem) << "the level was failed by Dorian's lap";
  EXPECT_NE(problem->find("after the deciding line \"lap: dorian 5/5\""), std::string::npos)
      << *problem;
  // Without the deciding line the run would pass: Kit's lap fails the level.
  w.decidedBy.clear();
  // Judges the same recorded run a second time, without playing again, so the removed deciding
  // line is the only difference.
  EXPECT_FALSE(firstProblem(w, p)) << *firstProblem(w, p);
}

// ---- the whole game -------------------------------------------------------------

TEST(Walkthroughs, EveryLevelHasOneThatWinsIt) {
  for (int level = 0; level < 10; ++level) EXPECT_TRUE(winOf(kInput, level)) << "level " << level;
}

// Each place in a level that fails it (an opponent's counter, the clock, the
// misses of a throw game) is played by a lose walkthrough of its own, which
// names the line that must decide it.
TEST(Walkthroughs, EveryWayToLoseALevelHasOneThatLosesIt) {
  // Counts places in the scene's JSON text rather than parsing it; blanks around the colon are
  // allowed.
  static const std::regex fail(R"re("op"\s*:\s*"_LevelFail")re");
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string scene = testing_support::readFile(
        ORV_SOURCE_DATA_DIR "/scenes/parts/levels/Level" + std::to_string(level) + ".json");
    const auto ways = std::distance(std::sregex_iterator(scene.begin(), scene.end(), fail),
                                    std::sregex_iterator());
    // A set, so two scripts decided by the same line count once and cannot stand in for a way to
    // lose that no script covers.
    std::set<std::string> decided;
    for (const auto& file : discover(kInput)) {
      const Walkthrough w = load(file);
      if (w.level != level || w.complete) continue;
      EXPECT_FALSE(w.decidedBy.empty()) << file.filename() << " names no deciding line";
      decided.insert(w.decidedBy);
    }
    // At least as many, not exactly: a level with 2 ways to lose needs 2 different deciding lines,
    // and further ones do no harm. The cast keeps the comparison between signed numbers.
    EXPECT_GE(static_cast<long>(decided.size()), ways)
        << ways << " ways to lose, " << decided.size()
        << " deciding lines among the lose walkthroughs";
  }
}

TEST(WholeGame, FromTheSplashThroughEveryLevelToARandomOne) {
  const auto steps = loadChain(kInput / "whole_game.txt");
  TempDir dir;
  const auto data = dir.path() / "data";
  std::filesystem::create_directories(data);
  std::vector<int> played;
  for (const ChainStep& step : steps) {
    SCOPED_TRACE("whole_game.txt:" + std::to_string(step.line));
    // A step with a scene runs its own script there and needs only a clean exit and no logged
    // error. A step without one plays the win walkthrough of whichever level is stored.
    if (!step.scene.empty()) {
      std::ostringstream seconds;
      seconds << step.seconds;
      const auto r = testing_support::runOrv(
          {"run", "--scene", step.scene, "--scenes", ORV_SOURCE_DATA_DIR "/scenes", "--data-dir",
           data.string(), "--seconds", seconds.str(), "--input", step.script.string()});
      // ASSERT rather than EXPECT, since later steps build on the progress this run saves.
      ASSERT_EQ(r.code, 0) << r.out << r.err;
      ASSERT_EQ(r.err.find("error: "), std::string::npos) << r.err;
      continue;
    }
    // The saved progress alone brings the game to this level.
    const auto stored = storedInt(data, "SelectedLevel");
    ASSERT_TRUE(stored) << "no level stored";
    // A step may leave its level open, as it must where the game draws one at random; the stored
    // level is then taken as it is.
    if (step.level) {
      ASSERT_EQ(*stored, *step.level);
    }
    const auto script = winOf(kInput, *stored);
    ASSERT_TRUE(script) << "no win walkthrough for level " << *stored;
    const Walkthrough w = load(*script);
    // Given the shared folder rather than a fresh one, so this run starts from the progress of the
    // steps before it and leaves its own for the next.
    const Played p = replay(w, data);
    const auto problem = problemOf(w, p);
    ASSERT_FALSE(problem) << *problem;
    played.push_back(*stored);
  }
  // The ten levels and one random draw after them.
  ASSERT_EQ(played.size(), 11u);
  EXPECT_EQ(storedInt(data, "UnlockedLevels"), 10);
  // One data folder, one analytics file: every level completed, in order.
  std::vector<std::string> completed;
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  for (const auto& e : analyticsEvents(data))
    if (e.rfind("Level_completed_mode_1_", 0) == 0) completed.push_back(e);
  // Built from the levels really played, so the comparison holds whichever level was drawn; that
  // level is expected a second time at the end.
  std::vector<std::string> expected;
  for (int level : played) expected.push_back("Level_completed_mode_1_" + std::to_string(level));
  EXPECT_EQ(completed, expected);
}

}  // namespace
