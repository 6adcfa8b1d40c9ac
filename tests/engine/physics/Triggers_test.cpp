/*
 * Loads small JSON scenes into a test engine and checks trigger contacts, falling bodies,
 * raycasts, collider shapes that follow their objects, and the walk line of an input script. The
 * trigger tests have recorders on both objects write into one static journal, step frames, and
 * compare the whole list, so the order of calls counts as well. That journal outlives each engine,
 * so it must be cleared before the part a test measures. The shape tests ask colliders directly,
 * often without a frame in between, because a change has to show at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Walker.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

// Writes every trigger call it gets into a journal shared by all recorders.
class TriggerRecorder : public engine::Component {
 public:
  // A function-local static lives for the whole test process, so entries outlast the engine and
  // scene that wrote them. A test that reads the journal without clearing it first would see an
  // earlier test's calls.
  static std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
  }
  // The receiver comes first and the object it met second, so one contact between two recorders
  // gives two entries and shows which side was told first.
  void onTriggerEnter(engine::SceneObject& other) override {
    journal().push_back(object().name() + ".enter(" + other.name() + ")");
  }
  // Reads the other object's name during the call, so an exit caused by destroying that object
  // must arrive while its name can still be read.
  void onTriggerExit(engine::SceneObject& other) override {
    journal().push_back(object().name() + ".exit(" + other.name() + ")");
  }
};

ENGINE_COMPONENT(TriggerRecorder, "TriggerRecorder") {}

namespace {

using Journal = std::vector<std::string>;

// A trigger box around the origin (x, z in [-1, 1], y in [0, 2]) and a mover
// far away. `moverBody` and `volumeBody` are component JSON to add.
std::string triggerScene(
    const std::string& moverBody, const std::string& volumeBody = "",
    const std::string& moverShape =
        R"({"type": "SphereCollider", "center": [0, 0.5, 0], "radius": 0.5})") {
  // The volume has no body of its own unless volumeBody brings one; that is what lets the cases
  // below choose which side carries it.
  std::string volume =
      R"({"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]}, {"type": "TriggerRecorder"})";
  // The optional parts bring their own comma only when they are not empty, so the component arrays
  // stay valid JSON. With no shape and a controller, the mover's list is the recorder followed by
  // the controller.
  if (!volumeBody.empty()) volume += ", " + volumeBody;
  std::string mover = R"({"type": "TriggerRecorder"})";
  if (!moverShape.empty()) mover = moverShape + ", " + mover;
  if (!moverBody.empty()) mover += ", " + moverBody;
  return R"({"objects": [
    {"name": "Volume", "components": [)" +
         volume + R"(]},
    {"name": "Mover", "position": [10, 0, 0], "components": [)" +
         mover + R"(]}
  ]})";
}

// Jumps the mover to x and steps one frame, so contacts are brought up to date before the journal
// is read. With the default sphere of radius 0.5, x = 0 is inside the volume, while x = 5 spans
// 4.5 to 5.5 and is clear of the box that ends at 1.
void moveTo(TestEngine& e, float x) {
  e.find("Mover").setPosition({x, 0, 0});
  e.frame();
}

struct BodyCase {
  const char* name;
  std::string scene;
  // Compared as a whole, so an extra, missing or reordered call fails the case; an empty list
  // means that no call may come.
  Journal expected;  // after walking in
};

class TriggerBodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(TriggerBodies, ContactNeedsABodyOnOneSide) {
  TestEngine e;
  TriggerRecorder::journal().clear();
  e.load(GetParam().scene);
  // This frame runs with the mover still at x = 10. The journal is not cleared after it, so an
  // enter reported before the shapes touch would fail the case too.
  e.frame();
  moveTo(e, 0);
  EXPECT_EQ(TriggerRecorder::journal(), GetParam().expected);
}

// The volume is told before the mover, and the tests below hold the engine to that order.
const Journal kBoth = {"Volume.enter(Mover)", "Mover.enter(Volume)"};

// The first five cases put a body on one side or the other, in different forms, and expect both
// enters. The last two take one condition away: NoBodyAtAll has overlapping shapes but no body,
// and DisabledCollider has a body but its only shape is switched off. The dynamic body has gravity
// off so that it doesn't fall away from the volume.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerBodies,
    ::testing::Values(
        BodyCase{"KinematicRigidbody",
                 triggerScene(R"({"type": "Rigidbody", "isKinematic": true})"), kBoth},
        BodyCase{"DynamicRigidbody", triggerScene(R"({"type": "Rigidbody", "useGravity": false})"),
                 kBoth},
        // A controller without colliders is seen as its capsule.
        BodyCase{"CharacterControllerAlone",
                 triggerScene(R"({"type": "CharacterController", "height": 1.8, "radius": 0.3})",
                              "", ""),
                 kBoth},
        BodyCase{"CharacterControllerWithCollider",
                 triggerScene(R"({"type": "CharacterController", "height": 1.8, "radius": 0.3})"),
                 kBoth},
        BodyCase{"BodyOnTheTriggerSide",
                 triggerScene("", R"({"type": "Rigidbody", "isKinematic": true})"), kBoth},
        BodyCase{"NoBodyAtAll", triggerScene(""), {}},
        BodyCase{
            "DisabledCollider",
            triggerScene(
                R"({"type": "Rigidbody", "isKinematic": true})", "",
                R"({"type": "SphereCollider", "enabled": false, "center": [0, 0.5, 0], "radius": 0.5})"),
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

class TriggerContacts : public ::testing::Test {
 protected:
  // Clears the journal before loading and runs one frame with the mover at x = 10, so each test
  // starts with no contact and an empty journal.
  void SetUp() override {
    TriggerRecorder::journal().clear();
    e.load(triggerScene(R"({"type": "Rigidbody", "isKinematic": true})"));
    e.frame();
  }
  // A new fixture object is made for each test, so the engine is always fresh; only the static
  // journal carries over.
  TestEngine e;
};

// Four moves make three crossings, and both sides hear each one, hence six entries. At x = 0.5 the
// sphere spans 0 to 1, so the contact goes on and must not be reported again.
TEST_F(TriggerContacts, InOutInCountsEveryCrossing) {
  moveTo(e, 0);
  moveTo(e, 0.5f);  // still inside: nothing new
  moveTo(e, 5);
  moveTo(e, 0);
  Journal expected = {"Volume.enter(Mover)", "Mover.enter(Volume)", "Volume.exit(Mover)",
                      "Mover.exit(Volume)",  "Volume.enter(Mover)", "Mover.enter(Volume)"};
  EXPECT_EQ(TriggerRecorder::journal(), expected);
}

TEST_F(TriggerContacts, InactiveObjectTakesNoPartUntilActivated) {
  e.find("Mover").setActive(false);
  // The mover is placed inside while inactive and isn't moved again, so the enters that follow can
  // only come from its activation.
  moveTo(e, 0);
  EXPECT_TRUE(TriggerRecorder::journal().empty());
  e.find("Mover").setActive(true);
  e.frame();
  EXPECT_EQ(TriggerRecorder::journal(), kBoth);
}

TEST_F(TriggerContacts, DisablingAColliderExitsTheContact) {
  moveTo(e, 0);
  TriggerRecorder::journal().clear();
  e.find("Mover").getComponent<engine::Collider>()->setEnabled(false);
  e.frame();
  // The mover's recorder is still enabled and hears of it too.
  EXPECT_EQ(TriggerRecorder::journal(), (Journal{"Volume.exit(Mover)", "Mover.exit(Volume)"}));
  // An ended contact must be reported once, not again on each later frame in which the shapes are
  // apart.
  e.frames(3);
  EXPECT_EQ(TriggerRecorder::journal().size(), 2u);
}

TEST_F(TriggerContacts, DeactivatingTheVolumeTellsOnlyTheMover) {
  moveTo(e, 0);
  TriggerRecorder::journal().clear();
  // Unlike switching off one collider, this silences the volume's own recorder as well, so the
  // mover alone is told that the contact ended.
  e.find("Volume").setActive(false);
  e.frame();
  EXPECT_EQ(TriggerRecorder::journal(), (Journal{"Mover.exit(Volume)"}));
}

TEST_F(TriggerContacts, DestroyingTheMoverExitsNamingIt) {
  moveTo(e, 0);
  TriggerRecorder::journal().clear();
  // The mover's recorder goes with it, so one exit is left to report, and it must still carry the
  // destroyed object's name.
  e->destroy(e.find("Mover"));
  e.frame();
  EXPECT_EQ(TriggerRecorder::journal(), (Journal{"Volume.exit(Mover)"}));
  e.frames(2);
  EXPECT_EQ(TriggerRecorder::journal().size(), 1u);
  // A quiet journal alone would not show a leftover pair; the count proves that physics has
  // dropped its record of the destroyed object.
  EXPECT_EQ(e->system<engine::PhysicsSystem>().contactCount(), 0u);
}

TEST(Physics, DynamicBodyFallsAndRestsOnSolidsNotTriggers) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
    {"name": "Mist", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [10, 1, 10]}]},
    {"name": "Ball", "position": [0, 5, 0], "components": [
      {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}]},
    {"name": "Held", "position": [3, 5, 0], "components": [
      {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "isKinematic": true}]}
  ]})");
  e.run(3.0);
  auto* ball = e.find("Ball").getComponent<engine::Rigidbody>();
  EXPECT_NEAR(e.find("Ball").position().y, 0.5f, 1e-3f);
  EXPECT_TRUE(ball->grounded());
  EXPECT_FLOAT_EQ(e.find("Held").position().y, 5.0f);
  // Handing a held body to physics lets it fall too.
  e.find("Held").getComponent<engine::Rigidbody>()->isKinematic = false;
  // The same three seconds must bring Held down from 5 to rest, which shows that the flag is read
  // while running and not just at load.
  e.run(3.0);
  EXPECT_NEAR(e.find("Held").position().y, 0.5f, 1e-3f);
}

TEST(Physics, RaycastFindsTheNearestLiveCollider) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Far", "position": [0, 0, 10], "components": [{"type": "BoxCollider"}]},
    {"name": "Near", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]},
    {"name": "Ghost", "position": [0, 0, 2], "components": [{"type": "SphereCollider", "isTrigger": true}]},
    {"name": "Off", "active": false, "position": [0, 0, 1], "components": [{"type": "BoxCollider"}]},
    {"name": "Ball", "position": [3, 0, 0], "scale": [2, 2, 2], "components": [{"type": "SphereCollider", "radius": 0.5}]}
  ]})");
  auto& physics = e->system<engine::PhysicsSystem>();
  // The direction has length 2 on purpose: the distance must come back in world units, not in
  // multiples of the direction. Near is at z = 5 with its face at 4.5. Ghost and Off lie closer
  // but must be passed over, one as a trigger and the other as inactive.
  auto hit = physics.raycast({0, 0, 0}, {0, 0, 2}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Near");
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);

  // The last argument lets triggers in, so Ghost at z = 2 now comes before Near. Off is closer
  // still and stays invisible.
  auto withTriggers = physics.raycast({0, 0, 0}, {0, 0, 1}, 100, true);
  ASSERT_TRUE(withTriggers);
  EXPECT_EQ(withTriggers->object->name(), "Ghost");
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 4.0f));  // too short

  // The object's scale of 2 turns the radius of 0.5 into 1, so a ball centred at x = 3 is met at x
  // = 2.
  auto ball = physics.raycast({0, 0, 0}, {1, 0, 0}, 100);
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->object->name(), "Ball");
  EXPECT_NEAR(ball->point.x, 2.0f, 1e-4f);                   // scaled radius 1
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 0}, 100));  // no direction
}

TEST(Physics, OrientedShapesOverlapByTheirRealShape) {
  TestEngine e;
  // A box turned 45 degrees: its corner reaches x = 1.41, its face only 1.
  e.load(R"({"objects": [
    {"name": "Turned", "rotation": [0, 45, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Probe", "position": [1.3, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.05}]},
    {"name": "Pill", "position": [0, 3, 0], "components": [{"type": "CapsuleCollider", "center": [0, 0, 0], "radius": 0.5, "height": 4}]}
  ]})");
  auto* box = e.find("Turned").getComponent<engine::Collider>();
  auto* probe = e.find("Probe").getComponent<engine::Collider>();
  auto* pill = e.find("Pill").getComponent<engine::Collider>();
  // The probe spans x from 1.25 to 1.35: inside the turned corner at 1.41, but beyond the face at
  // 1 that an unturned box would have there.
  EXPECT_TRUE(box->overlaps(*probe));
  // No frame runs between the moves and the asks in this test, so overlaps must work from the
  // current transforms.
  e.find("Probe").setPosition({0.0f, 0.0f, 1.3f});  // along z: a corner too
  EXPECT_TRUE(box->overlaps(*probe));
  // The glm quaternion takes w first, so this is no rotation at all. The probe's near side at z =
  // 1.25 is then 0.25 clear of the box.
  e.find("Turned").setRotation(glm::quat(1, 0, 0, 0));
  EXPECT_FALSE(box->overlaps(*probe));  // now a face at 1
  // The capsule (centre 3, half height 2) reaches down to the box's top at 1.
  EXPECT_TRUE(box->overlaps(*pill));
  // The capsule's lower end rises to 1.2, leaving a gap of 0.2, whereas before it just touched the
  // top, and touching counts as overlap.
  e.find("Pill").setPosition({0, 3.2f, 0});
  EXPECT_FALSE(box->overlaps(*pill));
}

// Colliders keep their world shape between asks: every change that moves
// the shape (the object or a parent moving or scaling, its own fields, a new
// parent) must show in its box and in the casts that the box lets through.
struct ShapeChange {
  const char* name;
  const char* collider;  // on Part, at (1, 0, 0) under Base
  // A plain function pointer, so the lambdas in the cases can't capture anything; they find their
  // objects through the engine they are given.
  void (*change)(TestEngine& e);
  glm::vec3 min, max;  // the box after the change
};

class ShapesFollowChanges : public ::testing::TestWithParam<ShapeChange> {};

TEST_P(ShapesFollowChanges, InTheirBoxesAndCasts) {
  const ShapeChange& c = GetParam();
  TestEngine e;
  e.load(std::string(R"({"objects": [{"name": "Base", "children": [
    {"name": "Part", "position": [1, 0, 0], "components": [)") +
         c.collider + "]}]}]}");
  auto* collider = e.find("Base/Part").getComponent<engine::Collider>();
  auto& physics = e->system<engine::PhysicsSystem>();
  // Without this early ask the shape would first be worked out after the change, and a stale one
  // could go unnoticed.
  collider->worldBounds();  // kept from here on
  e.frame();
  // The asks follow with no frame in between, so colliders can't rely on the next step to refresh
  // their shape.
  c.change(e);
  const engine::Bounds b = collider->worldBounds();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.min[i], c.min[i], 1e-4f) << c.name << " min " << i;
    EXPECT_NEAR(b.max[i], c.max[i], 1e-4f) << c.name << " max " << i;
  }
  const glm::vec3 middle = (c.min + c.max) * 0.5f;
  // Starts 20 above the middle of the expected box and must meet its top. In BoxParentMoves the
  // middle is (1, 5, 0), so the ray starts at y = 25 and hits at y = 6 after 19 of its 40 units.
  const auto down = physics.raycast(middle + glm::vec3(0, 20, 0), {0, -1, 0}, 40);
  ASSERT_TRUE(down) << c.name;
  EXPECT_NEAR(down->point.y, c.max.y, 1e-3f) << c.name;
  // A tiny sphere deep inside the shape must still find it, and Part holds the only collider in
  // the scene.
  const auto around = physics.overlapSphere(middle, 0.01f);
  EXPECT_EQ(around.size(), 1u) << c.name;
  // The reported point has to be where the surfaces meet; the centre of the swept sphere would lie
  // 0.1 higher, far outside the tolerance.
  const auto swept = physics.sphereCast(middle + glm::vec3(0, 20, 0), 0.1f, {0, -1, 0}, 40);
  ASSERT_TRUE(swept) << c.name;
  EXPECT_NEAR(swept->point.y, c.max.y, 2e-3f) << c.name;
}

constexpr const char* kBox = R"({"type": "BoxCollider", "size": [2, 2, 2]})";
constexpr const char* kBall = R"({"type": "SphereCollider", "radius": 1})";
constexpr const char* kPill =
    R"({"type": "CapsuleCollider", "center": [0, 0, 0], "radius": 1, "height": 4})";

// The expected boxes are worked out from Part at (1, 0, 0) under an unturned Base at the origin.
// In BoxParentScales, a factor of 2 moves Part to x = 2 and makes the box 4 wide, so it spans 0 to
// 4 in x and -2 to 2 in y and z.
INSTANTIATE_TEST_SUITE_P(
    Physics, ShapesFollowChanges,
    ::testing::Values(
        ShapeChange{"BoxParentMoves",
                    kBox,
                    [](TestEngine& e) {
                      e.find("Base").setPosition({0, 5, 0});
                    },
                    {0, 4, -1},
                    {2, 6, 1}},
        ShapeChange{"BoxParentScales",
                    kBox,
                    [](TestEngine& e) { e.find("Base").setLocalScale(glm::vec3(2)); },
                    {0, -2, -2},
                    {4, 2, 2}},
        ShapeChange{"BoxParentTurns",
                    kBox,
                    [](TestEngine& e) {
                      // A quarter turn about z carries Part from (1, 0, 0) to (0, 1, 0), so the
                      // box spans -1 to 1 in x and 0 to 2 in y.
                      e.find("Base").setRotation(
                          glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
                    },
                    {-1, 0, -1},
                    {1, 2, 1}},
        ShapeChange{"BoxSizeChanges",
                    kBox,
                    [](TestEngine& e) {
                      // The box grows about its centre at x = 1, so a width of 4 reaches from -1
                      // to 3.
                      e.find("Base/Part").getComponent<engine::BoxCollider>()->size = {4, 2, 2};
                    },
                    {-1, -1, -1},
                    {3, 1, 1}},
        ShapeChange{"BoxCentreChanges",
                    kBox,
                    [](TestEngine& e) {
                      e.find("Base/Part").getComponent<engine::BoxCollider>()->center = {0, 1, 0};
                    },
                    {0, 0, -1},
                    {2, 2, 1}},
        ShapeChange{"BoxLeavesItsParent",
                    kBox,
                    [](TestEngine& e) {
                      // Base is still at the origin here, so Part stays at (1, 0, 0). The move of
                      // Base afterwards must no longer carry it along.
                      e.find("Base/Part").setParent(nullptr);
                      e.find("Base").setPosition({0, 50, 0});
                    },
                    {0, -1, -1},
                    {2, 1, 1}},
        ShapeChange{"BallParentMoves",
                    kBall,
                    [](TestEngine& e) {
                      e.find("Base").setPosition({0, 0, 3});
                    },
                    {0, -1, 2},
                    {2, 1, 4}},
        ShapeChange{"BallRadiusChanges",
                    kBall,
                    [](TestEngine& e) {
                      e.find("Base/Part").getComponent<engine::SphereCollider>()->radius = 2;
                    },
                    {-1, -2, -2},
                    {3, 2, 2}},
        ShapeChange{"PillParentScales",
                    kPill,
                    [](TestEngine& e) {
                      // Only y is scaled: the half height goes from 2 to 4, while the radius keeps
                      // its 1 in x and z.
                      e.find("Base").setLocalScale({1, 2, 1});
                    },
                    {0, -4, -1},
                    {2, 4, 1}},
        ShapeChange{"PillHeightChanges",
                    kPill,
                    [](TestEngine& e) {
                      // The height counts the round ends too, so 6 means 3 up and 3 down from the
                      // centre.
                      e.find("Base/Part").getComponent<engine::CapsuleCollider>()->height = 6;
                    },
                    {0, -3, -1},
                    {2, 3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The casts turn colliders away by their boxes first: shapes that only just
// touch the query are still found.
TEST(Physics, CastsFindShapesThatOnlyJustTouch) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Block", "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Turned", "position": [10, 0, 0], "rotation": [0, 45, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}
  ]})");
  auto& physics = e->system<engine::PhysicsSystem>();
  // A sphere whose surface reaches the face, and one a hair short of it.
  EXPECT_EQ(physics.overlapSphere({2, 0, 0}, 1.0f).size(), 1u);
  EXPECT_TRUE(physics.overlapSphere({2, 0, 0}, 0.999f).empty());
  // A ray along the top face, and one grazing the turned box's corner.
  const auto along = physics.raycastAll({-5, 1, 0}, {1, 0, 0}, 20);
  // The ray goes on to x = 15, over the top of the turned box as well, so only the first hit is
  // checked; it must be the nearer block.
  ASSERT_FALSE(along.empty());
  EXPECT_EQ(along.front().object->name(), "Block");
  // The corner reaches x = 10 + 1.4142, and the ray passes 0.0001 inside it, where a box test that
  // is slightly too tight would lose the hit.
  const auto corner = physics.raycast({10 + std::sqrt(2.0f) - 1e-4f, 0, -5}, {0, 0, 1}, 20);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->object->name(), "Turned");
  // A ray that ends just where the block begins.
  EXPECT_TRUE(physics.raycast({-5, 0, 0}, {1, 0, 0}, 4.0f));
  // The block's face is at x = -1, exactly 4 from the start; at 3.99 the ray stops 0.01 short of
  // it.
  EXPECT_FALSE(physics.raycast({-5, 0, 0}, {1, 0, 0}, 3.99f));
}

TEST(WalkCommand, RefusesBadLines) {
  // After the name come the target's x, y and z and then the speed. In turn these lines leave out
  // the speed, give a coordinate that is no number, and give a speed of zero, below zero and
  // infinite.
  const char* bad[] = {"0 walk Mover 1 2 3", "0 walk Mover a 0 0 1", "0 walk Mover 1 0 0 0",
                       "0 walk Mover 1 0 0 -2", "0 walk Mover 1 0 0 inf"};
  for (const char* line : bad)
    EXPECT_THROW(engine::InputScript::parse(line, "walk.txt"), engine::InputScriptError) << line;
}

TEST(WalkCommand, WalksAtItsSpeedIntoATrigger) {
  TestEngine e;
  TriggerRecorder::journal().clear();
  e.load(triggerScene(R"({"type": "CharacterController", "height": 1.8, "radius": 0.3})", "", ""));
  e.find("Mover").setPosition({-6, 0, 0});
  // Nobody isn't in the scene: such a line still parses, and is only reported in the log when it
  // runs.
  e->system<engine::InputScriptSystem>().setScript(
      engine::InputScript::parse("0 walk Mover 6 0 0 2\n0 walk Nobody 0 0 0 1\n", "walk.txt"));
  // Ten steps of 0.1 s, one of them spent applying the line, leave nine moves of 0.2, from -6 to
  // -4.2. The tolerance allows for one step more or less.
  e.run(1.0, 0.1);
  // 2 units a second for a second (the first frame applies the line).
  EXPECT_NEAR(e.find("Mover").position().x, -4.2f, 0.25f);
  EXPECT_TRUE(e.logged("walk: no object \"Nobody\""));
  // The whole way is 12 units and takes 6 s at this speed, so 7 s in all leave time to arrive. The
  // walk must then stop on its target and be dropped.
  e.run(6.0, 0.1);
  EXPECT_NEAR(e.find("Mover").position().x, 6.0f, 1e-4f);
  EXPECT_FALSE(e->system<engine::WalkSystem>().walking(e.find("Mover")));
  // The mover spends many frames inside the volume on its way through, yet only the way in and the
  // way out are reported.
  Journal expected = {"Volume.enter(Mover)", "Mover.enter(Volume)", "Volume.exit(Mover)",
                      "Mover.exit(Volume)"};
  EXPECT_EQ(TriggerRecorder::journal(), expected);
}

}  // namespace
