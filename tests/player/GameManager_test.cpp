/*
 * Exercises the player's outfits, props, teleports, glides, driving and time scale through
 * GameManager, for the greater part in a small scene built from text. The player there sits under
 * a parent that is moved and turned, so a mix-up of local and world poses changes the result.
 * Teleports and glides run over several frames in game time, so the tests start one, step the
 * engine, in places change the time scale between steps, and then look at the player's pose, the
 * controller's enabled flag or the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/CharacterController.h"
#include "flow/UI_Manager.h"
#include "player/CameraManager.h"
#include "player/GameManager.h"
#include "support/TestEngine.h"

using ORV::GameManager;
using testing_support::TestEngine;

namespace {

// A player with its outfits and props, a parent that is moved and turned so
// that local and world poses differ, and two places to go.
std::string sceneWith(const std::string& controller) {
  std::string s = R"({"objects": [
  {"name": "World", "position": [10, 0, 0], "rotation": [0, 90, 0], "children": [
    {"name": "Player", "position": [0, 0, 0], "components": [
       {"type": "Animator", "layers": [{"name": "Action", "states": [{"name": "Idle"}]}]},
       {"type": "@CC@", "useGravity": false},
       {"type": "OrvFx"}],
     "children": [
       {"name": "Body", "children": [{"name": "O0"}, {"name": "O1"}, {"name": "O2"}, {"name": "O3"}, {"name": "O4"}]},
       {"name": "P0", "active": false}, {"name": "P1", "active": false}, {"name": "P2", "active": false},
       {"name": "Car", "active": false}]},
    {"name": "Spot", "position": [4, 0, 2], "rotation": [0, 45, 0]}]},
  {"name": "Far", "position": [0, 0, 8], "rotation": [0, 180, 0]},
  {"name": "GameManager", "components": [{"type": "GameManager",
    "player": "World/Player:Animator", "playerMesh": "World/Player/Body", "playerCar": "World/Player/Car",
    "playerOutfits": ["World/Player/Body/O0", "World/Player/Body/O1", "World/Player/Body/O2",
                      "World/Player/Body/O3", "World/Player/Body/O4"],
    "playerProps": ["World/Player/P0", "World/Player/P1", "World/Player/P2"]}]}
]})";
  // Swaps the four-character marker @CC@ for a component type, so one scene serves both the plain
  // and the recording controller.
  return s.replace(s.find("@CC@"), 4, controller);
}

// A controller that records the player's local pose whenever it is switched on.
class WitnessController : public engine::CharacterController {
 public:
  // Local position and rotation at each recorded enable, oldest first.
  std::vector<std::pair<glm::vec3, glm::quat>> enables;
  void onEnable() override {
    if (object().getComponent<engine::Animator>()) {
      // Only the re-enables after the first wake matter.
      if (woke_) enables.emplace_back(object().localPosition(), object().localRotation());
      // Set after the check above, so the first enable passes unrecorded and the second is the
      // first entry.
      woke_ = true;
    }
    // The base class runs last, so the pose is recorded before its own enabling work can have an
    // effect on it.
    CharacterController::onEnable();
  }

 private:
  bool woke_ = false;
};

}  // namespace

// Registers the type under the name that the scene text asks for, and binds the one field the
// scene sets on it.
ENGINE_COMPONENT(WitnessController, "WitnessController") {
  t.field("useGravity", &WitnessController::useGravity);
}

namespace {

// Loads the scene with the plain controller and runs one frame before taking the pointers. They
// point into that scene, so a test that loaded another would have to fetch them again.
struct GameManagerTest : ::testing::Test {
  TestEngine e;
  GameManager* gm = nullptr;
  engine::SceneObject* player = nullptr;
  void SetUp() override {
    e.load(sceneWith("CharacterController"));
    e.frame();
    gm = GameManager::Instance();
    player = &e.find("World/Player");
  }
  // Reads the own active flag of the objects prefix0 to prefix(n-1), in that order, so that a
  // whole row can be compared at once.
  std::vector<bool> active(const std::string& prefix, int n) {
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) out.push_back(e.find(prefix + std::to_string(i)).activeSelf());
    return out;
  }
  engine::CharacterController& controller() {
    return *player->getComponent<engine::CharacterController>();
  }
};

void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// q and -q are the same rotation, with dot products of 1 and -1 against q, hence the absolute
// value.
void expectSameRotation(glm::quat a, glm::quat b) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

TEST_F(GameManagerTest, OutfitKeysLeaveExactlyTheirOutfitShown) {
  struct Case {
    const char* key;
    int shown;
  };
  // Keys match exactly: a capital, a leading space, an empty or an unknown key leads to outfit 0.
  const Case cases[] = {{"uniform", 0}, {"casual", 1}, {"party", 2},   {"sports", 3},  {"Party", 0},
                        {"", 0},        {"SPORTS", 0}, {" casual", 0}, {"swimsuit", 0}};
  for (const auto& c : cases) {
    gm->SwitchOutfit("party");  // start from a different outfit each time
    gm->SwitchOutfit(c.key);
    // The whole row is compared, so an earlier outfit left on fails as much as the wrong one
    // shown.
    std::vector<bool> want(5, false);
    want[static_cast<size_t>(c.shown)] = true;
    EXPECT_EQ(active("World/Player/Body/O", 5), want) << "key \"" << c.key << "\"";
  }
}

TEST_F(GameManagerTest, OutfitKeyBeyondAShortListChangesNothingAndSaysSo) {
  // Positions 0 and 1 remain. casual is 1 and is shown; sports is 3, so it is refused and O1 must
  // stay on.
  gm->playerOutfits.resize(2);
  gm->SwitchOutfit("casual");
  gm->SwitchOutfit("sports");
  EXPECT_EQ(active("World/Player/Body/O", 2), (std::vector<bool>{false, true}));
  EXPECT_EQ(e.loggedCount("GameManager: no outfit at position 3 (2 outfits); nothing changes"), 1u);
}

TEST_F(GameManagerTest, AtMostOnePropIsShown) {
  gm->AssignProp(0);
  gm->AssignProp(1);
  EXPECT_EQ(active("World/Player/P", 3), (std::vector<bool>{false, true, false}));
  // The indices just outside the valid 0 to 2; a refused one must not hide the prop already shown.
  for (int bad : {3, -1}) {
    gm->AssignProp(bad);
    EXPECT_EQ(active("World/Player/P", 3), (std::vector<bool>{false, true, false})) << bad;
    EXPECT_EQ(e.loggedCount("GameManager: AssignProp(" + std::to_string(bad) +
                            ") is outside the 3 props; nothing changes"),
              1u);
  }
  gm->RemoveAllProps();
  EXPECT_EQ(active("World/Player/P", 3), (std::vector<bool>{false, false, false}));
}

TEST_F(GameManagerTest, TeleportTurnsTheControllerOffForHalfASecondOfGameTime) {
  // Record, every frame, whether the controller is on and where the player is.
  struct Sample {
    bool on;
    glm::vec3 pos;
    glm::quat rot;
  };
  e->setTimeScale(0.5);  // 0.5 s of game time is 1 s of real time
  gm->TeleportPlayer(&e.find("World/Spot"));
  EXPECT_FALSE(controller().enabled()) << "off at once";
  std::vector<Sample> samples;
  // 70 frames are about 1.17 s of real time, a little more than the 1 s that the wait should last.
  for (int i = 0; i < 70; ++i) {
    e.frame(1.0 / 60);
    samples.push_back({controller().enabled(), player->localPosition(), player->localRotation()});
  }
  size_t firstOn = 0;
  while (firstOn < samples.size() && !samples[firstOn].on) ++firstOn;
  // Sample i is taken after i + 1 frames, so a first enabled sample at index 59 means 60 / 60 =
  // 1.0 s. The tolerance is one and a half frames.
  EXPECT_NEAR(static_cast<double>(firstOn + 1) / 60.0, 1.0, 1.5 / 60) << "frames with it off";
  expectNear(samples[firstOn - 1].pos, glm::vec3(0.0f));  // still in place while off
  // Player and Spot share a parent, so Spot's local (4, 0, 2) becomes the player's local position
  // unchanged.
  expectNear(samples[firstOn].pos, {4, 0, 2});
  expectSameRotation(samples[firstOn].rot, e.find("World/Spot").localRotation());
  EXPECT_EQ(e.loggedCount("PLAYER TELEPORTED to: (4.00, 0.00, 2.00)"), 1u);
}

TEST(GameManagerTeleport, MovesBeforeTheControllerIsBackAndTurnsAfter) {
  TestEngine w;
  w.load(sceneWith("WitnessController"));
  w.frame();
  auto& witness = w.component<WitnessController>("World/Player");
  GameManager::Instance()->TeleportPlayer(&w.find("World/Spot"));
  w.run(0.6);
  ASSERT_EQ(witness.enables.size(), 1u);
  expectNear(witness.enables[0].first, {4, 0, 2});
  // The rotation is still identity when the controller comes on, though the position has arrived;
  // Spot's turn of 45 degrees follows after that.
  expectSameRotation(witness.enables[0].second, glm::quat(1, 0, 0, 0));
  expectSameRotation(w.find("World/Player").localRotation(), w.find("World/Spot").localRotation());
}

TEST_F(GameManagerTest, OverlappingTeleportsEachRunAndTimeScaleZeroFreezesTheWait) {
  gm->TeleportPlayer(&e.find("World/Spot"));
  // In game time the first teleport starts at 0 and the second at 0.25, for the clock stands still
  // during the 5 s. The next 0.3 s brings it to 0.55: the first was due at 0.5, the second is not
  // due before 0.75. The last 0.3 s brings it to 0.85.
  e.run(0.25);
  gm->Timescale(0);
  EXPECT_DOUBLE_EQ(e->time().timeScale, 0.0);
  e.run(5.0);
  EXPECT_FALSE(controller().enabled());
  EXPECT_FALSE(e.logged("PLAYER TELEPORTED"));
  gm->TeleportPlayer(&e.find("Far"));
  gm->Timescale(1);
  e.run(0.3);
  EXPECT_EQ(e.loggedCount("PLAYER TELEPORTED to: (4.00, 0.00, 2.00)"), 1u);
  // Not merged: the first one's end switches the controller back on while
  // the second still waits.
  EXPECT_TRUE(controller().enabled());
  expectNear(player->localPosition(), {4, 0, 2});
  e.run(0.3);
  // Far has no parent, so (0, 0, 8) is its local and its world position. The player takes it as a
  // local position under the moved and turned parent, so in the world it does not end up where Far
  // is.
  expectNear(player->localPosition(), {0, 0, 8});
  EXPECT_EQ(e.loggedCount("PLAYER TELEPORTED to: (0.00, 0.00, 8.00)"), 1u);
}

struct SlowCase {
  float scale;
  double expected;  // the time scale afterwards (from 0.5)
  bool warns;
};

class SlowMotion : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowMotion, SetsAScaleFromZeroToOneAndRefusesAnyOther) {
  TestEngine e;
  e.load(sceneWith("CharacterController"));
  e.frame();
  // Starts from 0.5, which no accepted case sets, so an expected 0.5 means that the call changed
  // nothing.
  e->setTimeScale(0.5);
  GameManager::Instance()->SlowMotion(GetParam().scale);
  EXPECT_DOUBLE_EQ(e->time().timeScale, GetParam().expected);
  EXPECT_EQ(e.logged("SlowMotion("), GetParam().warns);
}

// Both ends of the range are accepted. Comparisons with NaN are false, so a check for below 0 or
// above 1 alone would let it through.
INSTANTIATE_TEST_SUITE_P(GameManager, SlowMotion,
                         ::testing::Values(SlowCase{0.25f, 0.25, false}, SlowCase{0.0f, 0.0, false},
                                           SlowCase{1.0f, 1.0, false}, SlowCase{1.5f, 0.5, true},
                                           SlowCase{-0.1f, 0.5, true},
                                           SlowCase{std::nanf(""), 0.5, true}));

TEST_F(GameManagerTest, GlideInSlowMotionTakesLongerInRealTime) {
  const glm::vec3 start = player->position();
  const glm::vec3 far = e.find("Far").position();
  gm->SlowMotion(0.5f);
  gm->LerpToTransform(&e.find("Far"));
  e.run(2.0);  // one game second: halfway
  expectNear(player->position(), (start + far) * 0.5f, 0.02f);
  gm->SlowMotion(1.0f);
  // Game time so far is 2.0 * 0.5 = 1 s; 1.05 s more at full scale takes it just past the glide's
  // 2 s.
  e.run(1.05);
  expectNear(player->position(), far);
}

TEST_F(GameManagerTest, TeleportWhoseDestinationVanishesLeavesThePlayerAbleToWalk) {
  gm->TeleportPlayer(&e.find("Far"));
  // The destination goes during the wait. The controller must still come back on at the end, or
  // the player would stay stuck.
  e->destroy(e.find("Far"));
  e.run(1.0);
  EXPECT_TRUE(controller().enabled());
  expectNear(player->localPosition(), glm::vec3(0.0f));
  EXPECT_TRUE(e.logged("the teleport destination is gone"));
  EXPECT_FALSE(e.logged("PLAYER TELEPORTED"));
}

TEST_F(GameManagerTest, GlideReachesTheTargetInScaledTimeAndFreezesWhilePaused) {
  const glm::vec3 start = player->position();
  engine::SceneObject& far = e.find("Far");
  gm->LerpToTransform(&far);
  e.run(1.0);
  expectNear(player->position(), (start + far.position()) * 0.5f, 0.02f);
  EXPECT_TRUE(controller().enabled()) << "a glide keeps the controller on";

  gm->Timescale(0);
  const glm::vec3 frozen = player->position();
  e.run(3.0);
  expectNear(player->position(), frozen);
  gm->Timescale(1);
  // 1.0 + 0.9 = 1.9 s of game time, so the player is still short of the target; the 0.15 s after
  // that carries it past 2 s.
  e.run(0.9);
  EXPECT_GT(glm::distance(player->position(), far.position()), 0.01f);
  e.run(0.15);
  expectNear(player->position(), far.position());
  // The position matches in world space but the rotation in local space, so under the turned
  // parent the player does not face the way Far does in the world.
  expectSameRotation(player->localRotation(), far.localRotation());
  // One more second shows that the finished glide neither overshoots nor starts again.
  e.run(1.0);
  expectNear(player->position(), far.position());
}

TEST_F(GameManagerTest, GlideRestartsFromWhereItIs) {
  gm->LerpToTransform(&e.find("Far"));
  e.run(1.0);
  const glm::vec3 mid = player->position();
  gm->LerpToTransform(&e.find("World/Spot"));
  // The second glide takes its own 2 s from mid, so one second later the player is halfway between
  // mid and Spot.
  e.run(1.0);
  expectNear(player->position(), (mid + e.find("World/Spot").position()) * 0.5f, 0.02f);
}

TEST(GameManagerScene, DriveSwitchesMeshCarCameraAndControlsBothWays) {
  TestEngine e(ORV_SOURCE_DATA_DIR "/scenes");
  e.load(R"({"objects": [{"include": "parts/Hud"}, {"include": "parts/Player"}]})",
         "OrvController");
  e.frame();
  auto* ui = ORV::UI_Manager::Instance();
  auto* gm = GameManager::Instance();
  // Bundles the switches in a fixed order: mesh, car, car camera, move joystick, look joystick,
  // run button, car controls. The expected lists below follow it.
  auto shown = [&] {
    return std::vector<bool>{gm->playerMesh->activeSelf(),
                             gm->playerCar->activeSelf(),
                             ORV::CameraManager::Instance()->carCamera->activeSelf(),
                             ui->moveJoystick->activeSelf(),
                             ui->lookJoystick->activeSelf(),
                             ui->runButton->activeSelf(),
                             ui->carControls->activeSelf()};
  };
  gm->Drive(true);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, false, false, false, true}));
  EXPECT_TRUE(gm->player->object().activeSelf()) << "the player object stays";
  gm->Drive(false);
  // The look joystick only where the HUD uses it (the scene's HUD uses the
  // track pad).
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true, false, true, false}));
  EXPECT_FALSE(e.logged("missing reference"));
}

TEST(GameManagerScene, SingletonOnAnEmptySceneComesUpWithoutAPlayerAndSaysSoOnUse) {
  TestEngine e;
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  // With no scene loaded, Drive has no player to work with. Run through guard, the failure ends up
  // in the log instead of ending the test.
  e->guard(gm, "Drive", [&] { gm->Drive(true); });
  EXPECT_TRUE(e.logged("missing reference"));
}

}  // namespace
