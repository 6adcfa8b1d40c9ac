/*
 * Runs the archery and basketball games through one set of tests, with a table supplying what
 * differs between them. The scene builder writes a complete game around a projectile template, the
 * fixture loads it, and the tests shoot through the button or by calling the operation directly. A
 * shot locks the button, stops the aim and sends out a copy of the template, and the shot's end
 * undoes this after a fixed time. Hit and Miss are separate calls that update texts and fire the
 * win and lose events. A derived fixture adds the checks on basketball's handover of the ball to
 * physics.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "minigames/Archery.h"
#include "minigames/BasketBall.h"
#include "minigames/RaceFixture.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using minigames_tests::actionOf;
using ORV::BasketBall;
using ORV::ThrowGame;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// What a test expects of each game, as the game's rules state them.
struct GameCase {
  // The registered component type, which also decides which of the two sets of fields gameScene
  // writes.
  const char* type;
  // The operation that the Shoot button triggers; call() can invoke it directly as well.
  const char* shot;
  const char* aimId;
  // Seconds from the shot until its projectile is removed and the button unlocks.
  double length;
  // One number serves as both the hits needed to win and the misses needed to lose.
  int limit;
  const char* hitLabel;
};

const GameCase kGames[] = {
    {"Archery", "ShootArrow", "arrowtween", 3.5, 3, "Hit: "},
    {"BasketBall", "ThrowBasketBall", "basketballtween", 4.5, 5, "Basket: "},
};

void PrintTo(const GameCase& g, std::ostream* os) {
  *os << g.type;
}

// `tuning` adds fields of the game's own, each with its comma.
std::string gameScene(const GameCase& g, const std::string& tuning = "") {
  // The projectile template sits under an inactive parent, so it does not fly itself. The texts
  // begin as "authored" to show later whether the game has written to them, and the endless yoyo
  // tween keeps the aim moving until a shot stops it.
  const bool archery = std::string(g.type) == "Archery";
  std::string s = R"({"objects": [
    {"name": "Arc", "children": [{"name": "A", "position": [0, 1, 0]}, {"name": "B", "position": [0, 4, 5]},
                                 {"name": "C", "position": [0, 3, 10]}]},
    {"name": "Spot", "position": [10, 0, 0], "children": [{"name": "Init", "position": [1, 2, 3]}]},
    {"name": "Templates", "active": false, "children": [
      {"name": "Projectile", "tag": "Ball", "components": [{"type": "ParabolaFollower", "speed": 2},
        {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}]}]},
    {"name": "Aim", "components": [{"type": "Tween", "id": ")" +
                  std::string(g.aimId) + R"(", "property": "localPosition", "to": [1, 0, 0, 0],
      "duration": 1, "loops": -1, "loopType": "yoyo"}]},
    {"name": "HUD", "children": [
      {"name": "Shoot", "components": [{"type": "Button", "onClick": [{"target": "Game", "op": ")" +
                  g.shot + R"("}]}]},
      {"name": "HitText", "components": [{"type": "Text", "text": "authored"}]},
      {"name": "MissText", "components": [{"type": "Text", "text": "authored"}]}]},
    {"name": "Thrower", "components": [
      {"type": "Animator", "bools": [{"name": "BasketThrow"}], "layers": [{"name": "Action",
        "states": [{"name": "ArcheryAim"}, {"name": "Idle"}]}]},
      {"type": "ActionTriggerAI", "action": "ArcheryAim"}]},
    {"name": "Won", "components": [{"type": "Probe"}]},
    {"name": "Lost", "components": [{"type": "Probe"}]},
    {"name": "Game", "components": [{"type": ")" +
                  g.type + R"(", )";
  // The games name the same roles differently and refer to the thrower through different
  // components: archery through its ActionTriggerAI, basketball through its Animator. Both pieces
  // end in a comma because more fields follow.
  s +=
      archery
          ? R"("player": "Thrower:ActionTriggerAI", "arrowAsset": "Templates/Projectile:ParabolaFollower",
                   "initArrowTransform": "Spot/Init",)"
          : R"("dorian": "Thrower:Animator", "basketballAsset": "Templates/Projectile:ParabolaFollower",
                   "initBasketBallTransform": "Spot/Init",)";
  s += tuning;
  s += R"("shootBtn": "HUD/Shoot:Button", "root": "Arc", "pointerTween": "Aim:Tween",
      "hitText": "HUD/HitText:Text", "missText": "HUD/MissText:Text",
      "OnWin": [{"target": "Won:Probe", "op": "Add", "arg": 1}],
      "OnLose": [{"target": "Lost:Probe", "op": "Add", "arg": 1}]}]}]})";
  return s;
}

class ThrowGameTest : public ::testing::TestWithParam<GameCase> {
 protected:
  void SetUp() override {
    e.load(gameScene(GetParam()));
    e.frame(0.1);
  }
  bool archery() const { return std::string(GetParam().type) == "Archery"; }
  // Looks the component up by the base type, so the shared tests need not know which game is
  // loaded.
  ThrowGame& game() { return e.component<ThrowGame>("Game"); }
  engine::Button& shoot() { return e.component<engine::Button>("HUD/Shoot"); }
  // Goes past the button and its lock, which lets a test start a second shot while the first is in
  // flight.
  void call(const char* op) {
    engine::TypeRegistry::instance().find(GetParam().type)->findOp(op)->invoke(game(), {});
  }
  // Copies are told from the template by having no parent. One already marked for destruction
  // counts as gone. The list keeps the engine's visiting order, and the overlap test relies on the
  // newer projectile coming second.
  std::vector<engine::SceneObject*> projectiles() {
    std::vector<engine::SceneObject*> out;
    e->forEachObject([&](engine::SceneObject& o) {
      if (o.name() == "Projectile" && !o.parent() && !o.destroying()) out.push_back(&o);
    });
    return out;
  }
  // The thrower is aiming (true) or throwing (false), by the game's own signal.
  bool aiming() {
    // Archery shows the throw in the thrower's action state, basketball in an animator flag that
    // is set while throwing, hence the negation.
    if (archery()) return actionOf(e, "Thrower") == "ArcheryAim";
    return !e.component<engine::Animator>("Thrower").getBool("BasketThrow");
  }
  std::string text(const char* path) { return e.component<engine::Text>(path).text; }

  TestEngine e;
};

TEST_P(ThrowGameTest, AShotLocksTheButtonFreezesTheAimAndRemovesItsProjectileOnTime) {
  const GameCase& g = GetParam();
  auto& aim = e.component<engine::Tween>("Aim");
  ASSERT_TRUE(aim.playing);
  // No frame passes between the press and the checks below, so the lock, the stopped aim and the
  // new projectile must all come from inside the call.
  ASSERT_TRUE(shoot().press());
  EXPECT_FALSE(aim.playing);
  EXPECT_FALSE(aiming());
  EXPECT_FALSE(shoot().interactable);
  // The arc is expected on the template itself, whose follower has no root in the scene data.
  EXPECT_EQ(e.component<engine::ParabolaFollower>("Templates/Projectile").root.get(),
            &e.find("Arc"));
  // Spot stands at (10, 0, 0) and Init at (1, 2, 3) below it, so Init's world position is (11, 2,
  // 3). The projectile is expected at (1, 2, 3) instead.
  auto flying = projectiles();
  ASSERT_EQ(flying.size(), 1u);
  // Placed at the placement's local pose, read as a world pose.
  EXPECT_LT(glm::distance(flying[0]->position(), glm::vec3(1, 2, 3)), 1e-4f);

  EXPECT_FALSE(shoot().press()) << "a second press during the shot does nothing";
  e.run(1.0, 0.1);
  EXPECT_EQ(projectiles().size(), 1u);
  EXPECT_GT(flying[0]->position().z, 0.5f) << "the follower flies it along the arc";
  // Brings the total to 0.2 s before the end; the 0.3 s run below passes it by 0.1 s. For archery
  // that is 3.3 s and then 3.6 s around an end at 3.5 s.
  e.run(g.length - 1.2, 0.1);
  EXPECT_FALSE(shoot().interactable);
  EXPECT_EQ(projectiles().size(), 1u);
  e.run(0.3, 0.1);
  EXPECT_TRUE(shoot().interactable);
  EXPECT_TRUE(projectiles().empty());
  EXPECT_TRUE(aiming());
  EXPECT_TRUE(aim.playing);
  EXPECT_LT(aim.elapsed, 0.3f) << "restarted from the beginning";
  EXPECT_EQ(text("HUD/HitText"), "authored") << "only Hit and Miss write the counts";
}

// The shots start 1 s apart and end 1 s apart. An end step that removed the latest projectile
// instead of its own would leave the wrong one behind.
TEST_P(ThrowGameTest, OverlappingShotsEachRemoveTheirOwnProjectile) {
  const GameCase& g = GetParam();
  call(g.shot);
  e.run(1.0, 0.1);
  call(g.shot);  // reaching the game by another way than the locked button
  auto both = projectiles();
  ASSERT_EQ(both.size(), 2u);
  if (!archery()) {
    EXPECT_EQ(e.component<BasketBall>("Game").latestBall(), both[1]);
  }
  // Reaches 0.1 s past the first shot's end, with 0.9 s of the second still to go.
  e.run(g.length - 0.9, 0.1);
  EXPECT_TRUE(shoot().interactable) << "the first shot's end unlocks the button";
  ASSERT_EQ(projectiles().size(), 1u);
  EXPECT_EQ(projectiles()[0], both[1]);
  e.run(1.0, 0.1);
  EXPECT_TRUE(projectiles().empty());
}

TEST_P(ThrowGameTest, CountsShowTheirTextsAndDecideAtTheLimitsAndPastThem) {
  const GameCase& g = GetParam();
  const std::string limit = "/" + std::to_string(g.limit);
  for (int i = 1; i <= g.limit + 1; ++i) {
    SCOPED_TRACE(i);
    call("Hit");
    EXPECT_EQ(text("HUD/HitText"), g.hitLabel + std::to_string(i) + limit);
    // The win event fires at the limit and again on each hit past it. With a limit of 3, hits 1 to
    // 4 give counts of 0, 0, 1 and 2.
    EXPECT_EQ(e.component<Probe>("Won").count, std::max(0, i - g.limit + 1));
  }
  EXPECT_EQ(text("HUD/MissText"), "authored");
  // This loop stops at the limit, so the lose event is expected once, whereas the hits above went
  // one further and won twice.
  for (int i = 1; i <= g.limit; ++i) {
    call("Miss");
    EXPECT_EQ(text("HUD/MissText"), "Miss: " + std::to_string(i) + limit);
  }
  EXPECT_EQ(e.component<Probe>("Lost").count, 1);
  EXPECT_EQ(game().hits(), g.limit + 1) << "a miss leaves the hits alone";
  EXPECT_EQ(e.component<Probe>("Won").count, 2);
  EXPECT_FALSE(e.logged("settle the ball")) << "no ball yet is no error";
}

// Scene data tunes a game: the shot's length and the two limits replace the
// game kind's, in the texts and the decisions.
TEST_P(ThrowGameTest, SceneDataSetsTheShotAndTheLimits) {
  // Uses an engine of its own, because SetUp has already loaded the fixture's engine with the
  // default values.
  TestEngine tuned;
  tuned.load(gameScene(GetParam(), R"("shotLength": 1, "winAt": 2, "loseAt": 1,)"));
  tuned.frame(0.1);
  auto& button = tuned.component<engine::Button>("HUD/Shoot");
  ASSERT_TRUE(button.press());
  tuned.run(0.9, 0.1);
  EXPECT_FALSE(button.interactable);
  tuned.run(0.2, 0.1);
  EXPECT_TRUE(button.interactable) << "the shot lasts its own length";
  auto& game = tuned.component<ThrowGame>("Game");
  // Called on the component directly. With winAt at 2, the first hit must not win, and the limit
  // in the text must follow the tuned value.
  game.Hit();
  EXPECT_EQ(tuned.component<Probe>("Won").count, 0);
  game.Hit();
  EXPECT_EQ(tuned.component<Probe>("Won").count, 1);
  EXPECT_EQ(tuned.component<engine::Text>("HUD/HitText").text,
            GetParam().hitLabel + std::string("2/2"));
  game.Miss();
  EXPECT_EQ(tuned.component<Probe>("Lost").count, 1);
  EXPECT_EQ(tuned.component<engine::Text>("HUD/MissText").text, "Miss: 1/1");
}

INSTANTIATE_TEST_SUITE_P(ThrowGames, ThrowGameTest, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.type); });

// Reuses the fixture's scene and helpers under another suite name, so these tests run for
// basketball alone. The tests of ThrowGameTest are not repeated here.
class BasketBallTest : public ThrowGameTest {};

// One round lasts 0.5 + 1.0 + 3.5 = 5 s, past the shot's 4.5 s, so the button is unlocked again
// before the second outcome is tried.
TEST_P(BasketBallTest, AScoredOrMissedBallFallsAndTouchesNoMoreTriggers) {
  auto& game = e.component<BasketBall>("Game");
  for (const char* outcome : {"Hit", "Miss"}) {
    SCOPED_TRACE(outcome);
    ASSERT_TRUE(shoot().press());
    e.run(0.5, 0.1);
    engine::SceneObject* ball = game.latestBall();
    ASSERT_NE(ball, nullptr);
    call(outcome);
    // Clearing isKinematic lets physics move the ball, and switching the collider off keeps it
    // from setting off further triggers as it falls.
    EXPECT_FALSE(ball->getComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_FALSE(ball->getComponent<engine::BoxCollider>()->enabled());
    // Taken right after the call, so the drop is measured from where the ball was released, not
    // from the throw.
    const float y = ball->position().y;
    e.run(1.0, 0.1);
    EXPECT_LT(ball->position().y, y - 1.0f) << "handed to physics, it falls";
    e.run(3.5, 0.1);  // the shot ends and removes it
  }
  EXPECT_EQ(game.hits(), 1);
  EXPECT_EQ(game.misses(), 1);
}

// Before the first throw and after the latest ball was removed, Hit and Miss
// still count; there is just no ball to settle.
TEST_P(BasketBallTest, HitAndMissWithoutALiveBallCountAsUsual) {
  auto& game = e.component<BasketBall>("Game");
  call("Hit");
  EXPECT_EQ(game.hits(), 1);
  ASSERT_TRUE(shoot().press());
  // Passes the shot's 4.5 s end. The game must then report null, not a pointer to the removed
  // ball.
  e.run(4.6, 0.1);
  EXPECT_EQ(game.latestBall(), nullptr);
  call("Miss");
  call("Hit");
  EXPECT_EQ(game.hits(), 2);
  EXPECT_EQ(game.misses(), 1);
  EXPECT_EQ(text("HUD/HitText"), "Basket: 2/5");
  EXPECT_EQ(text("HUD/MissText"), "Miss: 1/5");
  EXPECT_FALSE(e.logged("settle the ball"));
}

// A ball template without its physics parts is reported; the basket counts.
TEST_P(BasketBallTest, ABallWithoutPhysicsIsReportedAndStillCounts) {
  // The parts are taken off the template before the throw, so the copy is made without them.
  auto& tmpl = e.find("Templates/Projectile");
  e->destroy(*tmpl.getComponent<engine::Rigidbody>());
  e->destroy(*tmpl.getComponent<engine::BoxCollider>());
  ASSERT_TRUE(shoot().press());
  e.frame(0.1);
  call("Hit");
  EXPECT_EQ(game().hits(), 1);
  EXPECT_EQ(text("HUD/HitText"), "Basket: 1/5");
  // Both messages are expected, so a missing Rigidbody must not end the settling before the
  // collider is looked at.
  EXPECT_TRUE(e.logged("has no Rigidbody"));
  EXPECT_TRUE(e.logged("has no BoxCollider"));
}

// Index 1 is the basketball row, so reordering kGames would point this suite at the wrong game.
INSTANTIATE_TEST_SUITE_P(ThrowGames, BasketBallTest, ::testing::Values(kGames[1]),
                         [](const auto& info) { return std::string(info.param.type); });

}  // namespace
