/*
 * Builds a small scene with a player, three other characters, five pose groups and two buttons,
 * then drives ChangePoseTask by calling ChangePose and ConfirmPose directly. ChangePose picks a
 * character by key and takes the next number from one shared sequence, while ConfirmPose advances
 * the turn, whatever was posed. Results are read back from the Animator states, the hint text and
 * the active flags of the scene objects.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "minigames/ChangePoseTask.h"
#include "minigames/RaceFixture.h"
#include "support/TestEngine.h"

using minigames_tests::actionOf;
using ORV::ChangePoseTask;
using testing_support::TestEngine;

namespace {

// The Animator gets an Idle state and ten states numbered from 0, so the family "F_Pose" yields
// F_Pose0 to F_Pose9. The action argument is pasted into the components array as it is and has to
// be one complete JSON object.
std::string character(const std::string& name, const std::string& family,
                      const std::string& action) {
  std::string states = R"({"name": "Idle"})";
  for (int i = 0; i < 10; ++i) states += R"(, {"name": ")" + family + std::to_string(i) + R"("})";
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "Animator", "layers": [{"name": "Action", "states": [)" +
         states + "]}]}, " + action + "]}";
}

// The player carries an ActionTrigger and is reached through the GameManager, while the other
// three carry an ActionTriggerAI and are wired to the task by field. Only P0 and Spare start
// active among the groups, and both buttons start hidden, so a test can see each of them change.
std::string poseScene() {
  std::string s = R"({"objects": [
    {"name": "GameManager", "components": [{"type": "GameManager", "player": "Petra:Animator"}]},
    {"name": "HUD", "components": [{"type": "UI_Manager", "hintText": "HUD/Hint:Text", "actionButton": "HUD/Action:Button"}],
     "children": [{"name": "Hint", "components": [{"type": "Text"}]}, {"name": "Action", "components": [{"type": "Button"}]}]},
    )";
  s += character("Petra", "F_Pose", R"({"type": "ActionTrigger"})") + ",\n";
  s += character("Mira", "F_PoseSit", R"({"type": "ActionTriggerAI", "action": "Idle"})") + ",\n";
  s += character("Corin", "M_PoseSit", R"({"type": "ActionTriggerAI", "action": "Idle"})") + ",\n";
  s += character("Dorian", "M_Pose", R"({"type": "ActionTriggerAI", "action": "Idle"})") + ",\n";
  s +=
      R"({"name": "Buttons", "children": [{"name": "P0"}, {"name": "P1", "active": false}, {"name": "P2", "active": false},
                                          {"name": "P3", "active": false}, {"name": "Spare"}]},
    {"name": "Confirm", "active": false},
    {"name": "Photo", "active": false},
    {"name": "Task", "components": [{"type": "ChangePoseTask",
      "PoseButtons": ["Buttons/P0", "Buttons/P1", "Buttons/P2", "Buttons/P3", "Buttons/Spare"],
      "confirmPoseBtn": "Confirm", "takePhotoBtn": "Photo",
      "mira": "Mira:ActionTriggerAI", "corin": "Corin:ActionTriggerAI", "dorian": "Dorian:ActionTriggerAI"}]}
  ]})";
  return s;
}

class PoseTask : public ::testing::Test {
 protected:
  void SetUp() override {
    e.load(poseScene());
    e.frame();
  }
  ChangePoseTask& task() { return e.component<ChangePoseTask>("Task"); }
  std::string hint() { return e.component<engine::Text>("HUD/Hint").text; }
  // Which of the five pose groups show, as 0/1.
  std::string groups() {
    // The digits follow the order of PoseButtons, so "01000" means that only P1 shows.
    std::string s;
    for (const char* n : {"P0", "P1", "P2", "P3", "Spare"})
      s += e.find(std::string("Buttons/") + n).activeSelf() ? '1' : '0';
    return s;
  }
  TestEngine e;
};

TEST_F(PoseTask, ElevenPressesRunThroughTheTenPosesAndWrap) {
  for (int i = 0; i < 11; ++i) {
    task().ChangePose("petra");
    // The eleventh press has i = 10, and 10 % 10 brings back F_Pose0.
    EXPECT_EQ(actionOf(e, "Petra"), "F_Pose" + std::to_string(i % 10));
  }
  EXPECT_TRUE(e.find("Confirm").activeSelf());
}

TEST_F(PoseTask, TheNumberingCarriesOverToTheNextCharacter) {
  // Four presses use up numbers 0 to 3, so Mira's first pose is 4. Corin and Dorian are then posed
  // without further confirmations, which shows that the key decides who is posed and not the turn.
  for (int i = 0; i < 4; ++i) task().ChangePose("petra");
  task().ConfirmPose();
  task().ChangePose("mira");
  EXPECT_EQ(actionOf(e, "Mira"), "F_PoseSit4");
  task().ChangePose("corin");
  EXPECT_EQ(actionOf(e, "Corin"), "M_PoseSit5");
  task().ChangePose("dorian");
  EXPECT_EQ(actionOf(e, "Dorian"), "M_Pose6");
}

TEST_F(PoseTask, KeysOutsideTheTablePoseThePlayer) {
  for (const char* key : {"Mira", "", "bob"}) {
    SCOPED_TRACE(key);
    // The number is read before the press, since the press moves it on. Keys match by exact case:
    // "Mira" poses the player and leaves Mira idle.
    const int n = task().nextPose();
    task().ChangePose(key);
    EXPECT_EQ(actionOf(e, "Petra"), "F_Pose" + std::to_string(n));
    EXPECT_EQ(actionOf(e, "Mira"), "Idle");
  }
}

TEST_F(PoseTask, ConfirmationsMoveThroughTheTurnsWithHintsThenThePhoto) {
  // Spare is active from the scene data and goes off with the first confirmation, along with P0.
  EXPECT_EQ(groups(), "10001");
  // Confirming without a pose moves on all the same.
  task().ConfirmPose();
  EXPECT_EQ(groups(), "01000");
  EXPECT_EQ(hint(), "Great! Now set the pose of Mira.");
  task().ConfirmPose();
  EXPECT_EQ(groups(), "00100");
  EXPECT_EQ(hint(), "Good Job! Now set the pose of Corin.");
  task().ChangePose("corin");
  task().ConfirmPose();
  EXPECT_EQ(groups(), "00010");
  EXPECT_EQ(hint(), "Now finally! Now set the pose of Dorian.");
  EXPECT_TRUE(e.find("Confirm").activeSelf()) << "stays up after a confirmation";

  task().ConfirmPose();
  EXPECT_EQ(groups(), "00000");
  EXPECT_FALSE(e.find("Confirm").activeSelf());
  EXPECT_TRUE(e.find("Photo").activeSelf());
  EXPECT_EQ(hint(), "Now finally! Now set the pose of Dorian.") << "no hint for the photo";

  // Undoes part of the photo step by hand, so the checks below pass only if the fifth confirmation
  // hides the group and the button again.
  e.find("Buttons/P2").setActive(true);
  e.find("Confirm").setActive(true);
  task().ConfirmPose();  // a fifth repeats the photo step
  EXPECT_EQ(groups(), "00000");
  EXPECT_FALSE(e.find("Confirm").activeSelf());
  EXPECT_TRUE(e.find("Photo").activeSelf());
  EXPECT_EQ(task().turn(), 5);
}

TEST(ChangePoseTask, TooFewPoseGroupsIsADataErrorNotACrash) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "P0"}, {"name": "Confirm"}, {"name": "Photo", "active": false},
    {"name": "Task", "components": [{"type": "ChangePoseTask", "PoseButtons": ["P0"],
      "confirmPoseBtn": "Confirm", "takePhotoBtn": "Photo"}]}]})");
  e.frame();
  auto& task = e.component<ChangePoseTask>("Task");
  // The first confirmation needs a second group that the list lacks. Running it through guard lets
  // the test carry on and look for the problem in the log; P0 has been hidden by then all the
  // same.
  e->guard(&task, "test", [&] { task.ConfirmPose(); });
  EXPECT_TRUE(e.logged("PoseButtons has 1 entries; the task needs 4"));
  EXPECT_FALSE(e.find("P0").activeSelf());
  // These make four confirmations in all, and the fourth is the photo step.
  for (int i = 0; i < 3; ++i) e->guard(&task, "test", [&] { task.ConfirmPose(); });
  EXPECT_TRUE(e.find("Photo").activeSelf()) << "the photo step needs no pose group";
}

}  // namespace
