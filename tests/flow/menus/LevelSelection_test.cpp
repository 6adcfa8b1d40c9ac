/*
 * Checks which level buttons the stored unlock count opens, and what choosing a level stores,
 * animates and reports. Most tests load the real screen over settings kept in a temporary
 * directory. The unlock counts and the label error use small fixture scenes instead. Stored values
 * have to be set before the scene is opened, because the screen takes its state from them as it
 * comes up.
 */
#include "flow/menus/LevelSelection.h"

#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "flow/menus/MenusSupport.h"

using menus_test::installAnalytics;
using ORV::LevelSelection;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

// Level indices start at 0 and object names at 1, so index 0 is Level1 and index 9 is Level10.
std::string levelPath(int index) {
  return "Canvas/Levels/Level" + std::to_string(index + 1);
}

// The real screen, from data/scenes.
class LevelSelectionScreen : public ::testing::Test {
 protected:
  // Single mode replaces a screen that is already open, so a second call gives a fresh screen over
  // the same settings and log. The frame lets its components start before anything is read.
  void open() {
    ASSERT_TRUE(e->loadScene("LevelSelection", engine::LoadMode::Single));
    e.frame();
  }
  engine::Button& button(int i) { return e.component<engine::Button>(levelPath(i)); }
  engine::Button& start() { return e.component<engine::Button>("Canvas/Start"); }
  // Besides answering, it checks that label and lock are never shown together or both hidden, and
  // that the button takes presses only with its label. A plain EXPECT_FALSE(isOpen(i)) therefore
  // tests three things.
  bool isOpen(int i) {
    const bool label = e.find(levelPath(i) + "/Number").activeSelf();
    const bool lock = e.find(levelPath(i) + "/Lock").activeSelf();
    EXPECT_NE(label, lock) << "level " << i << " shows its label or its lock";
    EXPECT_EQ(button(i).interactable, label) << "level " << i;
    return label;
  }
  // Looks the tween up by id, since one object can carry several. A wrong id throws with the path
  // in the message, which fails the test at the cause.
  engine::Tween& tween(const std::string& path, const std::string& id) {
    for (auto* t : e.find(path).getComponents<engine::Tween>())
      if (t->id == id) return *t;
    throw std::runtime_error("no tween " + id + " on " + path);
  }

  // Declared before the engine, whose initialiser uses the path. Members are destroyed in reverse,
  // so the directory also outlives the engine.
  TempDir dir;
  TestEngine e{ORV_SOURCE_DATA_DIR "/scenes", dir.path()};
};

TEST_F(LevelSelectionScreen, FirstLaunchOpensOnlyTheFirstLevelAndLaterOpeningsSayNothing) {
  open();
  EXPECT_EQ(e.loggedCount("Level Prefs Initialized!"), 1u);
  EXPECT_EQ(e->settings().get("UnlockedLevels"), 1);
  EXPECT_EQ(e->settings().get("TotalLevels"), 10);
  EXPECT_TRUE(isOpen(0));
  for (int i = 1; i < 10; ++i) EXPECT_FALSE(isOpen(i));
  EXPECT_FALSE(button(4).press()) << "a locked level cannot be chosen";
  EXPECT_FALSE(start().press()) << "no start before a choice";

  button(0).press();
  EXPECT_TRUE(start().interactable);
  // The log carries over from the first opening, so a count that is still 1 means the second one
  // found the stored values and did not initialise again.
  open();
  EXPECT_EQ(e.loggedCount("Level Prefs Initialized!"), 1u);
  EXPECT_FALSE(start().interactable) << "every opening starts without a choice";
  EXPECT_TRUE(isOpen(0));
  EXPECT_FALSE(isOpen(1));
}

TEST_F(LevelSelectionScreen, TotalLevelsIsTheButtonCountWhateverWasStored) {
  e->settings().set("TotalLevels", 99);
  // A stored unlock count makes this a later launch: the total is corrected from 99 to 10, but the
  // first-launch message must not appear.
  e->settings().set("UnlockedLevels", 10);
  open();
  EXPECT_EQ(e->settings().get("TotalLevels"), 10);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(isOpen(i)) << i;
  EXPECT_FALSE(e.logged("Level Prefs Initialized!"));
}

TEST_F(LevelSelectionScreen, ChoosingMovesTheHighlightStoresTheLastChoiceAndReportsIt) {
  auto analytics = installAnalytics(e);
  e->settings().set("UnlockedLevels", 10);
  open();
  auto& screen = e.component<LevelSelection>("LevelSelection");

  // Called before any choice, this reports level 0, the first event in the list below. The presses
  // report nothing themselves, so level 3 never shows up there.
  screen.Analytics();
  ASSERT_TRUE(button(3).press());
  // Gives the highlight time to move away from its start, so the pause and the scale reset checked
  // below have something to act on.
  e.run(0.3);
  ASSERT_TRUE(button(1).press());
  e.run(0.3);

  EXPECT_EQ(e->settings().get("SelectedLevel"), 1);
  // A second Settings object reads the file itself, which proves that the choice reached the disk
  // and not just the engine's memory.
  engine::Settings onDisk(dir.path() / "settings.json", e->log());
  EXPECT_EQ(onDisk.get("SelectedLevel"), 1) << "saved at once";

  const engine::Tween& three = tween(levelPath(3), "selected");
  const engine::Tween& one = tween(levelPath(1), "selected");
  EXPECT_FALSE(three.isPlaying());
  EXPECT_GT(three.elapsed, 0.0f) << "paused where it was";
  // Yet only the chosen tile, the one START starts, stands out.
  EXPECT_EQ(e.find(levelPath(3)).localScale(), glm::vec3(1.0f));
  EXPECT_GT(e.find(levelPath(1)).localScale().x, 1.0f);
  EXPECT_TRUE(one.isPlaying());
  for (int i : {0, 2, 4, 9}) EXPECT_FALSE(tween(levelPath(i), "selected").isPlaying()) << i;
  EXPECT_TRUE(tween("Canvas/Start", "shake").isPlaying());
  EXPECT_TRUE(start().interactable);

  screen.Analytics();
  EXPECT_EQ(analytics->events,
            (std::vector<std::string>{"Level_clicked_mode_1_0", "Level_clicked_mode_1_1"}));
}

// A level is finished once the next one is open; the last one once the
// game's ending has been seen.
TEST_F(LevelSelectionScreen, FinishedLevelsAreMarked) {
  // With n levels open, indices 0 to n - 2 are done: 4 open gives 0, 1 and 2, and 10 open gives 0
  // to 8. Index 9 has no next level to open, so only GameFinished can mark it.
  struct Case {
    int unlocked;
    bool gameFinished;
    std::vector<int> done;
  } cases[] = {{1, false, {}},
               {4, false, {0, 1, 2}},
               {10, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
               {10, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unlocked << " open, ending seen " << c.gameFinished);
    e->settings().set("UnlockedLevels", c.unlocked);
    e->settings().set("GameFinished", c.gameFinished ? 1 : 0);
    open();
    std::vector<int> done;
    for (int i = 0; i < 10; ++i)
      if (e.find(levelPath(i) + "/Done").activeSelf()) done.push_back(i);
    EXPECT_EQ(done, c.done);
    // Every tile is named, open or not.
    EXPECT_FALSE(e.component<engine::Text>(levelPath(7) + "/Name").text.empty());
  }
}

TEST_F(LevelSelectionScreen, TheStartButtonReportsTheChoiceAndLeavesForGameplay) {
  auto analytics = installAnalytics(e);
  open();
  button(0).press();
  // The press requests the scene change and the following frame carries it out, so the old scene
  // is looked up only after that frame.
  ASSERT_TRUE(start().press());
  e.frame();
  EXPECT_EQ(analytics->events, std::vector<std::string>{"Level_clicked_mode_1_0"});
  EXPECT_EQ(e->findScene("LevelSelection"), nullptr);
}

TEST_F(LevelSelectionScreen, ALevelNumberWithoutAButtonIsRefusedAndNothingStored) {
  open();
  auto& screen = e.component<LevelSelection>("LevelSelection");
  button(0).press();
  // 10 is one past the last index and -1 lies below the first. The 0 stored by the press above
  // must survive both.
  for (int bad : {10, -1}) {
    screen.SelectLevel(bad);
    EXPECT_EQ(e->settings().get("SelectedLevel"), 0) << bad;
  }
  EXPECT_TRUE(e.logged("LevelSelection: SelectLevel(10) ignored: there are 10 level buttons"));
}

// The fixture scene has three buttons, and open holds the expected state of each by index.
struct UnlockCase {
  int stored;
  std::vector<bool> open;
};

class LevelSelectionUnlocks : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(LevelSelectionUnlocks, TheStoredCountOpensThatManyButtonsAndNoMore) {
  TestEngine e(ORV_FIXTURES_DIR "/menus");
  e->settings().set("UnlockedLevels", GetParam().stored);
  ASSERT_TRUE(e->loadScene("level_buttons", engine::LoadMode::Single));
  e.frame();
  for (int i = 0; i < 3; ++i) {
    const std::string l = "L" + std::to_string(i);
    EXPECT_EQ(e.component<engine::Button>(l).interactable, GetParam().open[i]) << l;
    EXPECT_EQ(e.find(l + "/No").activeSelf(), GetParam().open[i]) << l;
    EXPECT_EQ(e.find(l + "/Lock").activeSelf(), !GetParam().open[i]) << l;
  }
  // The count must not be clamped in storage either: -3 and 7 stay as they are although they open
  // none and three buttons.
  EXPECT_EQ(e->settings().get("UnlockedLevels"), GetParam().stored) << "only read";
}

// Covers both sides of the range 0 to 3. Negative counts open nothing, and 7 opens the three
// buttons that exist without reaching past them.
INSTANTIATE_TEST_SUITE_P(Counts, LevelSelectionUnlocks,
                         ::testing::Values(UnlockCase{-3, {false, false, false}},
                                           UnlockCase{0, {false, false, false}},
                                           UnlockCase{2, {true, true, false}},
                                           UnlockCase{3, {true, true, true}},
                                           UnlockCase{7, {true, true, true}}));

TEST(LevelSelectionData, TooFewLabelsIsOneClearErrorNotACrash) {
  TestEngine e(ORV_FIXTURES_DIR "/menus");
  // Two open levels make the screen ask for the label of button 1, the first entry the short list
  // lacks.
  e->settings().set("UnlockedLevels", 2);
  ASSERT_TRUE(e->loadScene("short_labels", engine::LoadMode::Single));
  // Several frames run so that an error repeated on each update would push the count above 1.
  e.frames(3);
  EXPECT_EQ(e.loggedCount("allLevelNo has no entry 1 for level button 1"), 1u);
}

}  // namespace
