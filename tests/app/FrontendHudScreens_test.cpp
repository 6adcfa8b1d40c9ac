// The game's own HUD (data/scenes) laid out without a window, on the phone
// shapes it must fit, in the moments of play whose pieces show together:
// nothing that shows may cover anything else, and the loading screen shows
// nothing but itself.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "flow/UI_Manager.h"
#include "hud/FrameReport.h"
#include "hud/HudLayout.h"
#include "hud/TouchControls.h"
#include "story/DialogueManager.h"
#include "support/TestEngine.h"

using ORV::DialogueManager;
using ORV::HudLayout;
using ORV::HudNode;
using testing_support::TestEngine;

namespace {

struct Gameplay {
  explicit Gameplay(int level) : e(ORV_SOURCE_DATA_DIR "/scenes") {
    e->settings().set("SelectedLevel", level);
    EXPECT_TRUE(e->loadScene("Gameplay", engine::LoadMode::Single));
  }
  HudLayout layout(glm::vec2 canvas = engine::UIElement::referenceResolution) {
    HudLayout l;
    l.build(*e, canvas);
    return l;
  }
  TestEngine e;
};

// Shows or hides the controls a player could reach.
const char* const kControls[] = {
    "HUD/PlayerControls/MoveJoystick",
    "HUD/PlayerControls/RunButton",
    "HUD/PlayerControls/HintButton",
    "HUD/PlayerControls/HintAdButton",
    "HUD/PauseButton",
};

TEST(FrontendHudScreens, TheLoadingScreenHidesTheControlsUntilTheLevelStarts) {
  Gameplay g(0);
  g.e.run(0.3);  // the player scene with the HUD has landed; still loading
  ASSERT_NE(g.e->findObject("HUD"), nullptr);
  ASSERT_TRUE(g.e.find("LoadingOverlay").activeInHierarchy());
  {
    const HudLayout loading = g.layout();
    for (const char* path : kControls) {
      SCOPED_TRACE(path);
      const HudNode* n = loading.find(&g.e.find(path));
      ASSERT_NE(n, nullptr);  // still there, only hidden
      EXPECT_TRUE(n->covered);
      EXPECT_EQ(n->alpha, 0.0f);
    }
    EXPECT_FALSE(loading.find(&g.e.find("LoadingOverlay/Label"))->covered);
    // A finger on the pause button lands on the loading screen.
    const glm::vec2 pause = loading.find(&g.e.find("HUD/PauseButton"))->rect.center();
    auto& touch = g.e->system<ORV::TouchControls>();
    touch.fingerDown(1, pause);
    touch.fingerUp(1, pause);
    EXPECT_FALSE(g.e.find("HUD/PausePanel").activeSelf());
  }

  g.e.run(1.0);  // the level has started
  ASSERT_FALSE(g.e.find("LoadingOverlay").activeInHierarchy());
  const HudLayout playing = g.layout();
  for (const char* path : kControls) {
    SCOPED_TRACE(path);
    const HudNode* n = playing.find(&g.e.find(path));
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->covered);
    // As the level's opening cutscene leaves them.
    EXPECT_EQ(n->alpha, engine::CanvasGroup::effectiveAlpha(g.e.find(path)));
  }

  // The HUD's own loading panel (on the way to another scene) hides them too.
  g.e.find("HUD/LoadingPanel").setActive(true);
  const HudLayout leaving = g.layout();
  for (const char* path : kControls) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(leaving.find(&g.e.find(path))->covered);
  }
  EXPECT_FALSE(leaving.find(&g.e.find("HUD/LoadingPanel/Label"))->covered);
}

// A moment of play: what the game shows at once, arranged the way the
// game's own operations leave it.
struct Moment {
  const char* name;
  std::function<void(Gameplay&, int level)> arrange;
};

void openHint(Gameplay& g) {
  ORV::UI_Manager::Instance()->GiveHint(
      "Find <b>Coach Mara</b> at the edge of the field, then warm up on the track.");
  g.e.find("HUD/HintPanel").setLocalScale({1, 1, 1});  // fully open
}

void openDialogue(Gameplay& g, int level) {
  const std::string path = "Levels/Level" + std::to_string(level) + "/DialogueManager";
  auto* dialogue = g.e.find(path).getComponent<DialogueManager>();
  ASSERT_NE(dialogue, nullptr) << path;
  dialogue->dialogueText->text = "<b>Mara:</b> You made it! Warm up, the heats start soon.";
  dialogue->dialoguePanel->setLocalScale({1, 1, 1});
}

// The texts the level's cutscenes write their subtitles into; each
// cutscene has its own, and one plays at a time.
std::vector<engine::SceneObject*> subtitlesOf(Gameplay& g, int level) {
  const engine::SceneObject& root = g.e.find("Levels/Level" + std::to_string(level));
  std::vector<engine::SceneObject*> found;
  g.e->forEachObject([&](engine::SceneObject& o) {
    if (o.name() == "Subtitles" && o.isDescendantOf(&root) && o.getComponent<engine::Text>())
      found.push_back(&o);
  });
  return found;
}

void showSubtitles(engine::SceneObject& subtitles, const engine::SceneObject& level) {
  subtitles.getComponent<engine::Text>()->text = "<i>Larkhaven, in its summer-games week...</i>";
  for (engine::SceneObject* p = &subtitles; p && p != &level; p = p->parent()) p->setActive(true);
}

const Moment kMoments[] = {
    {"walking, with the action button and a hint",
     [](Gameplay& g, int) {
       ORV::UI_Manager::Instance()->GameplayUIState(true);  // past any opening cutscene
       ORV::UI_Manager::Instance()->ActionButtonState(true);
       openHint(g);
     }},
    {"driving, with a hint",
     [](Gameplay& g, int) {
       ORV::UI_Manager::Instance()->GameplayUIState(true);
       ORV::UI_Manager::Instance()->Drive(true);
       openHint(g);
     }},
    {"a focus shot, with a hint",
     [](Gameplay& g, int) {
       ORV::UI_Manager::Instance()->GameplayUIState(false);
       ORV::UI_Manager::Instance()->CineFocusControlsState(true);
       openHint(g);
     }},
    {"a dialogue in a focus shot, with a hint",
     [](Gameplay& g, int level) {
       ORV::UI_Manager::Instance()->GameplayUIState(false);
       ORV::UI_Manager::Instance()->CineFocusControlsState(true);
       openDialogue(g, level);
       openHint(g);
     }},
    {"paused during a hint",
     [](Gameplay& g, int) {
       openHint(g);
       ORV::UI_Manager::Instance()->PauseGame(true);
     }},
    {"the complete panel", [](Gameplay&, int) { ORV::UI_Manager::Instance()->LevelComplete(); }},
    {"the fail panel", [](Gameplay&, int) { ORV::UI_Manager::Instance()->LevelFail(); }},
    {"no video to watch",
     [](Gameplay&, int) { ORV::UI_Manager::Instance()->RewardedAdNotAvailable(); }},
};

// 16:9, a long phone (19.5:9) and a tablet (4:3), in canvas units.
const glm::vec2 kCanvases[] = {{1920, 1080}, {2340, 1080}, {1920, 1440}};

void expectNoOverlaps(Gameplay& g) {
  for (glm::vec2 canvas : kCanvases) {
    SCOPED_TRACE(testing::Message() << canvas.x << "x" << canvas.y);
    const HudLayout layout = g.layout(canvas);
    for (const ORV::HudOverlap& o : ORV::hudOverlaps(layout))
      ADD_FAILURE() << o.a->object->path() << " and " << o.b->object->path() << " overlap by "
                    << o.shared.width << "x" << o.shared.height;
  }
}

class FrontendHudMoments : public testing::TestWithParam<int> {};

TEST_P(FrontendHudMoments, NothingThatShowsTogetherOverlapsOnAnyPhoneShape) {
  const int level = GetParam();
  for (const Moment& m : kMoments) {
    SCOPED_TRACE(m.name);
    Gameplay g(level);
    g.e.run(1.2);
    ASSERT_FALSE(g.e.find("LoadingOverlay").activeInHierarchy());
    m.arrange(g, level);
    if (testing::Test::HasFatalFailure()) return;
    expectNoOverlaps(g);
  }
  // Each cutscene's subtitles, with the hint its end gives.
  const size_t cutscenes = [&] {
    Gameplay probe(level);
    return subtitlesOf(probe, level).size();
  }();
  EXPECT_GE(cutscenes, 1u);
  for (size_t i = 0; i < cutscenes; ++i) {
    Gameplay g(level);
    g.e.run(1.2);
    engine::SceneObject& subtitles = *subtitlesOf(g, level)[i];
    SCOPED_TRACE(subtitles.path());
    ORV::UI_Manager::Instance()->GameplayUIState(false);
    showSubtitles(subtitles, g.e.find("Levels/Level" + std::to_string(level)));
    openHint(g);
    expectNoOverlaps(g);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, FrontendHudMoments, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

// The check above must see what a player would: a fixture with the faults
// it looks for, and the stacking it allows.
TEST(FrontendHudScreens, OverlapsCountOnlyWhatShowsSideBySide) {
  TestEngine t;
  t.load(R"({"objects": [
    {"name": "HUD", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
     "children": [
       {"name": "Bar", "components": [
         {"type": "UIElement", "anchorMin": [0, 0.9], "anchorMax": [1, 1], "size": [0, 0], "color": [0, 0, 0, 1]}]},
       {"name": "Hint", "components": [
         {"type": "UIElement", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
          "offset": [0, -40], "size": [900, 160], "color": [0, 0, 0, 0.7]}],
        "children": [{"name": "Text", "components": [
          {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-40, -20]},
          {"type": "Text", "text": "a hint"}]}]},
       {"name": "Caption", "components": [
         {"type": "UIElement", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
          "offset": [0, -150], "size": [600, 100]}, {"type": "Text", "text": ""}]},
       {"name": "Faded", "components": [
         {"type": "UIElement", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
          "offset": [0, -60], "size": [300, 60], "color": [1, 1, 1, 1]}, {"type": "CanvasGroup", "alpha": 0}]},
       {"name": "Dimmer", "active": false, "components": [
         {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0], "color": [0, 0, 0, 0.6]}],
        "children": [{"name": "Title", "components": [
          {"type": "UIElement", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
           "offset": [0, -100], "size": [700, 140]}, {"type": "Text", "text": "PAUSED"}]}]}
     ]}
  ]})");
  const auto pairs = [&] {
    HudLayout layout;
    layout.build(*t, {1920, 1080});
    std::set<std::pair<std::string, std::string>> out;
    for (const ORV::HudOverlap& o : ORV::hudOverlaps(layout))
      out.insert({o.a->object->name(), o.b->object->name()});
    return out;
  };
  // The hint under the bar overlaps it; its text inside it, an empty text
  // and a faded element do not count.
  EXPECT_EQ(pairs(),
            (std::set<std::pair<std::string, std::string>>{{"Bar", "Hint"}, {"Bar", "Text"}}));
  t.component<engine::Text>("HUD/Caption").text = "now it shows";
  EXPECT_TRUE(pairs().count({"Hint", "Caption"}));
  EXPECT_TRUE(pairs().count({"Text", "Caption"}));
  // A panel over a dimmed screen sits above all the rest: what it covers
  // there is out of play, not crowded.
  t.find("HUD/Dimmer").setActive(true);
  for (const auto& [a, b] : pairs()) {
    EXPECT_NE(a, "Title");
    EXPECT_NE(b, "Title");
  }
}

// Two boxes side by side, across or down, overlapping by a few units: more
// than touching is an overlap, and the shared part is what they share.
TEST(FrontendHudScreens, AFewUnitsOfOverlapCount) {
  struct Case {
    float by;
    bool across;
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{5, true}, Case{5, false}, Case{12, true},
                       Case{20, false}}) {
    SCOPED_TRACE(testing::Message() << c.by << (c.across ? " across" : " down"));
    const float bx = c.across ? 300 - c.by : 100, by = c.across ? 100 : 200 - c.by;
    TestEngine t;
    t.load(R"({"objects": [
      {"name": "HUD", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
       "children": [
         {"name": "A", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [0, 0],
           "pivot": [0, 0], "offset": [100, 100], "size": [200, 100], "color": [1, 0, 0, 1]}]},
         {"name": "B", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [0, 0],
           "pivot": [0, 0], "offset": [)" +
           std::to_string(bx) + ", " + std::to_string(by) +
           R"(], "size": [200, 100], "color": [0, 0, 1, 1]}]}]}]})");
    HudLayout layout;
    layout.build(*t, {1920, 1080});
    const auto overlaps = ORV::hudOverlaps(layout);
    if (c.by <= 2) {
      EXPECT_TRUE(overlaps.empty()) << "touching is no overlap";
      continue;
    }
    ASSERT_EQ(overlaps.size(), 1u);
    const engine::UIRect& shared = overlaps[0].shared;
    EXPECT_NEAR(c.across ? shared.width : shared.height, c.by, 0.01f);
    EXPECT_NEAR(c.across ? shared.height : shared.width, c.across ? 100 : 200, 0.01f);
  }
}

}  // namespace
