// Level 0 through the real scene files: the cutscene, the walk into the
// station's talk zone, the briefing and the complete panel, in-process and
// through the game's executable.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include "support/OrvProcess.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "StoryWorld.h"
#include "engine/InputScript.h"
#include "engine/camera/CameraBrain.h"
#include "engine/ik/FullBodyIK.h"
#include "engine/services/AnalyticsFile.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "flow/UI_Manager.h"

extern char** environ;

using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

const char* kScript = ORV_SOURCE_DATA_DIR "/input/level0_firstday_win.txt";

float controlsAlpha(TestEngine& e) {
  return e.component<engine::CanvasGroup>("HUD/PlayerControls").alpha;
}

std::string text(TestEngine& e, const std::string& path) {
  return e.component<engine::Text>(path).text;
}

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

std::string activeCamera(TestEngine& e) {
  return e->system<engine::CameraSystem>().brains()[0]->activeCamera()->object().name();
}

TEST(Level0, TheStoryChainPlaysToTheCompletePanel) {
  TempDir dir;  // no stored progress: "SelectedLevel" reads 0
  TestEngine e(ORV_SOURCE_DATA_DIR "/scenes", dir.path());
  e->provide<engine::AnalyticsSdk>(
      std::make_shared<engine::FileAnalytics>(*e, dir.path() / "analytics.jsonl"));
  ASSERT_TRUE(e->loadScene("Gameplay", engine::LoadMode::Single));
  e->system<engine::InputScriptSystem>().setScript(engine::InputScript::load(kScript));

  // 2 s in: the cutscene runs with controls and body hidden, a subtitle up
  // and the harbour shot on screen through the camera track. Sam arrives in
  // plain clothes.
  e.run(2.0);
  EXPECT_TRUE(e.find("Levels/Level0/Cutscene").activeSelf());
  EXPECT_TRUE(e.find("Levels/Level0/Cutscene/Assets").activeSelf());
  EXPECT_EQ(controlsAlpha(e), 0.0f);
  EXPECT_FALSE(e.find("Player/Body").activeSelf());
  EXPECT_TRUE(e.find("Player/Body/Outfits/Casual").activeSelf());
  EXPECT_EQ(text(e, "Levels/Level0/Cutscene/Assets/Subtitles"),
            "<i>Larkhaven, in its summer-games week...</i>");
  auto brains = e->system<engine::CameraSystem>().state()["brains"];
  ASSERT_EQ(brains.size(), 1u);
  EXPECT_EQ(brains[0]["timelineShot"], "Levels/Level0/Cutscene/Assets/HarbourShot");

  // 8.4 s: the cutscene switched itself off; controls, body, the hint and
  // the bakery's marker are up, the station's not yet.
  e.run(6.4);
  EXPECT_FALSE(e.find("Levels/Level0/Cutscene").activeSelf());
  EXPECT_EQ(controlsAlpha(e), 1.0f);
  EXPECT_TRUE(e.find("Player/Body").activeSelf());
  EXPECT_TRUE(contains(text(e, "HUD/HintPanel/HintText"), "Nino"));
  EXPECT_EQ(e.loggedCount("TimelineExitEvent"), 1u);
  EXPECT_FALSE(e->system<engine::CameraSystem>().state()["brains"][0].contains("timelineShot"));
  EXPECT_TRUE(e.find("Levels/Level0/Bakery/Zone").activeSelf());
  EXPECT_FALSE(e.find("Levels/Level0/Station/TalkZone").activeSelf());

  // 12.9 s: at the bakery, Nino greets Sam and both wave.
  e.run(4.5);
  EXPECT_TRUE(contains(text(e, "Levels/Level0/DialogueManager/Panel/Text"), "new cadet"));
  EXPECT_EQ(actionOf(*e.find("Levels/Level0/Bakery/Nino").getComponent<engine::Animator>()),
            "Wave");
  EXPECT_EQ(actionOf(*e.find("Player").getComponent<engine::Animator>()), "Wave");
  EXPECT_FALSE(e.find("Levels/Level0/Bakery/Zone").activeSelf());

  // 23 s: Reyes's briefing, under the officer's focus; the uniform is on.
  e.run(10.1);
  EXPECT_TRUE(contains(text(e, "Levels/Level0/DialogueManager/Panel/Text"), "uniform"));
  EXPECT_TRUE(e.find("Player/Body/Outfits/Uniform").activeSelf());
  EXPECT_FALSE(e.find("Player/Body/Outfits/Casual").activeSelf());
  EXPECT_TRUE(e.find("HUD/CineFocusUI").activeSelf());
  EXPECT_EQ(controlsAlpha(e), 0.0f);
  EXPECT_EQ(activeCamera(e), "OfficerCam");

  // 27 s: the last line hands over to the cup's own shot.
  e.run(4.0);
  EXPECT_EQ(activeCamera(e), "CupCam");
  EXPECT_FALSE(e.find("Levels/Level0/Station/OfficerCam").activeSelf());
  EXPECT_FALSE(e.find("Levels/Level0/Station/CaseZone").activeSelf());

  // 35 s: the case is in Sam's hands: held at the chest, both hands on its
  // handles through the IK solver.
  e.run(8.0);
  engine::SceneObject& caseRoot = *e->findObject("Player/Rig/Hips/Spine/Chest/CupCase");
  auto& ik = *e.find("Player/IK").getComponent<engine::FullBodyIK>();
  EXPECT_EQ(ik.rightHand.target.get(),
            e->findObject("Player/Rig/Hips/Spine/Chest/CupCase/HandleR"));
  EXPECT_EQ(ik.leftHand.target.get(), e->findObject("Player/Rig/Hips/Spine/Chest/CupCase/HandleL"));
  EXPECT_EQ(ik.rightHand.positionWeight, 1.0f);
  const glm::vec3 ahead = caseRoot.children()[0]->position() - e.find("Player").position();
  EXPECT_GT(glm::dot(ahead, e.find("Player").forward()), 0.3f);
  EXPECT_TRUE(e.find("Levels/Level0/Station/StandZone").activeSelf());
  EXPECT_FALSE(e.find("Levels/Level0/Station/Stand/Display").activeSelf());

  // 42.9 s: set down on its stand, Reyes's last words, the level is won.
  e.run(7.9);
  EXPECT_TRUE(e.find("HUD/CompletePanel").activeSelf());
  EXPECT_TRUE(e.find("Levels/Level0/Station/Stand/Display").activeSelf());
  EXPECT_FALSE(caseRoot.activeSelf());
  EXPECT_EQ(ik.rightHand.positionWeight, 0.0f);
  EXPECT_TRUE(
      contains(text(e, "Levels/Level0/DialogueManager/Panel/Text"), "games start tomorrow"));
  EXPECT_FALSE(e.find("Levels/Level0/Station/StandCam").activeSelf());
  EXPECT_FALSE(e.find("HUD/CineFocusUI").activeSelf());
  EXPECT_EQ(controlsAlpha(e), 1.0f);
  int passersby = 0;
  for (auto& p : e.find("Levels/Level0/Station/Passersby").children()) passersby += p->activeSelf();
  EXPECT_EQ(passersby, 1);
  std::ifstream analytics(dir.path() / "analytics.jsonl");
  std::string all((std::istreambuf_iterator<char>(analytics)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(contains(all, "\"Level_completed_mode_1_0\""));
  for (auto& line : e.lines()) EXPECT_FALSE(contains(line, "missing reference")) << line;
}

// The object at `path` in the state dump's scene `scene`.
const nlohmann::json* dumped(const nlohmann::json& state, const std::string& scene,
                             const std::string& path) {
  std::function<const nlohmann::json*(const nlohmann::json&)> walk =
      [&](const nlohmann::json& o) -> const nlohmann::json* {
    if (o.value("path", "") == path) return &o;
    if (o.contains("children"))
      for (auto& c : o.at("children"))
        if (auto* f = walk(c)) return f;
    return nullptr;
  };
  for (auto& s : state["scenes"])
    if (s.value("name", "") == scene)
      for (auto& o : s["objects"])
        if (auto* f = walk(o)) return f;
  return nullptr;
}

TEST(Level0, TheOrvRunOfItsScriptReachesTheCompletePanel) {
  TempDir dir;
  const std::string state = (dir.path() / "state.json").string();
  std::vector<std::string> args = {
      "run",        "--scene",           "Gameplay", "--scenes", ORV_SOURCE_DATA_DIR "/scenes",
      "--data-dir", dir.path().string(), "--input",  kScript,    "--seconds",
      "60",         "--state",           state};
  const testing_support::OrvResult run = testing_support::runOrv(args);
  const std::string log = run.out + run.err;
  EXPECT_EQ(run.code, 0) << log;
  EXPECT_TRUE(contains(log, "TimelineExitEvent")) << log;

  std::ifstream stateFile(state);
  const nlohmann::json dump = nlohmann::json::parse(stateFile);
  // The script ends on the complete panel's "Next level", which reloads the
  // gameplay scene with a fresh, closed panel.
  const nlohmann::json* panel = dumped(dump, "OrvController", "HUD/CompletePanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ((*panel)["activeSelf"], false);
  EXPECT_EQ(dump["systems"]["input"]["quit"], true);
  std::ifstream analytics(dir.path() / "analytics.jsonl");
  const std::string events((std::istreambuf_iterator<char>(analytics)), {});
  EXPECT_TRUE(contains(events, "\"Level_completed_mode_1_0\"")) << events;
}

}  // namespace
