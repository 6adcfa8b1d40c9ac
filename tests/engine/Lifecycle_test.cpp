/*
 * Pins down how objects and components behave at run time, by driving a TestEngine with small
 * scenes written as JSON text. The table part loads one tree, performs an act and compares the
 * hook calls that the Probe components wrote to their journal, in order. The other tests look at
 * objects directly: destruction, parents and world poses, lookups, clones, references, scene
 * events and singletons. Several of them post work to the engine, because a post runs inside the
 * next frame, where destruction is put off to the frame's end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/Singleton.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using testing_support::Probe;
using testing_support::TestEngine;

namespace {

const char* kTree = R"({
  // A parent with two children; B starts inactive.
  "objects": [
    {"name": "P", "components": [{"type": "Probe", "label": "P"}], "children": [
      {"name": "A", "components": [{"type": "Probe", "label": "A"}]},
      {"name": "B", "active": false, "components": [{"type": "Probe", "label": "B"}]}
    ]}
  ]
})";

// One act on the loaded tree and the hook calls it must cause. The first frame has already run by
// then, so the awake, onEnable and start calls of P and A are not part of the expected list.
struct LifecycleCase {
  const char* name;
  std::function<void(TestEngine&)> act;
  std::vector<std::string> expected;  // journal entries after loading and one frame
};

class LifecycleOrder : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleOrder, JournalMatches) {
  TestEngine e;
  // The journal is reached through a static call and not through the engine, so entries of an
  // earlier case could still be in it.
  Probe::journal().clear();
  e.load(kTree);
  e.frame();
  // Drops what loading and the first frame wrote, leaving only the effects of the act.
  Probe::journal().clear();
  GetParam().act(e);
  EXPECT_EQ(Probe::journal(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{
            "NextFrameUpdatesInOrder", [](TestEngine& e) { e.frame(); }, {"P.update", "A.update"}},
        LifecycleCase{"InactiveChildWakesOnFirstActivation",
                      [](TestEngine& e) {
                        // B was inactive when the scene loaded, so this is the first time it
                        // wakes. Its start comes before the updates of that frame, and it then
                        // updates along with the others.
                        e.find("P/B").setActive(true);
                        e.frame();
                      },
                      {"B.awake", "B.onEnable", "B.start", "P.update", "A.update", "B.update"}},
        LifecycleCase{"DeactivatingParentDisablesActiveSubtree",
                      [](TestEngine& e) { e.find("P").setActive(false); },
                      {"P.onDisable", "A.onDisable"}},
        LifecycleCase{
            "ReactivationEnablesWithoutSecondAwakeOrStart",
            [](TestEngine& e) {
              // Both switches act at once, without a frame between them. B stays out of the list
              // because its own active flag is still false, whatever its parent does.
              e.find("P").setActive(false);
              e.find("P").setActive(true);
              e.frame();
            },
            {"P.onDisable", "A.onDisable", "P.onEnable", "A.onEnable", "P.update", "A.update"}},
        LifecycleCase{"DisablingComponentOnlyStopsIt",
                      [](TestEngine& e) {
                        // Only the component is switched off. The object A stays active, and P
                        // goes on updating.
                        e.component<Probe>("P/A").setEnabled(false);
                        e.frame();
                      },
                      {"A.onDisable", "P.update"}},
        LifecycleCase{"DestroyIsDeferredToFrameEnd",
                      [](TestEngine& e) {
                        e->step(0.0);  // a frame in which nothing is destroyed
                        Probe::journal().clear();
                        // From inside a frame: the post runs at the frame's start.
                        e->post([&e] { e->destroy(e.find("P")); });
                        // No update is expected, since P and its subtree are already marked as
                        // destroyed when the frame gets to updating. The onDisable calls of the
                        // whole subtree come before the first onDestroy.
                        e.frame();
                      },
                      {"P.onDisable", "A.onDisable", "P.onDestroy", "A.onDestroy"}},
        LifecycleCase{"DestroyedComponentSkipsUpdate",
                      [](TestEngine& e) {
                        // Called between frames, so the hooks run before the next update instead
                        // of waiting for a frame's end. Only the component goes; the object P
                        // stays and its child A still updates.
                        e->destroy(e.component<Probe>("P"));
                        e.frame();
                      },
                      {"P.onDisable", "P.onDestroy", "A.update"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineObjects, DestroyedObjectReadsAsGoneAtOnceAndIsFreedAtFrameEnd) {
  TestEngine e;
  e.load(kTree);
  engine::Ref<engine::SceneObject> a(&e.find("P/A"));
  // Starts as true, so the test also fails if the post never runs.
  bool seenInFrame = true;
  e->post([&] {
    e->destroy(*a);
    seenInFrame = static_cast<bool>(a);
  });
  e.frame();
  EXPECT_FALSE(seenInFrame);
  EXPECT_FALSE(a);
  EXPECT_EQ(e->findObject("P/A"), nullptr);
  // B, the other child, is still there.
  EXPECT_EQ(e.find("P").childCount(), 1u);
}

TEST(EngineObjects, ReparentKeepsWorldPoseAndNullParentMakesRoot) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Rig", "position": [10, 0, 0], "rotation": [0, 90, 0]},
    {"name": "Box", "position": [1, 2, 3]}]})");
  auto& box = e.find("Box");
  auto& rig = e.find("Rig");
  // Keeping the world pose is the default, so the local values have to change. Rig stands at x =
  // 10 and is turned 90 degrees about y, which gives Box the local position (-3, 2, -9) for the
  // same world point (1, 2, 3).
  box.setParent(&rig);
  EXPECT_EQ(box.parent(), &rig);
  EXPECT_NEAR(glm::distance(box.position(), glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
  EXPECT_GT(glm::distance(box.localPosition(), glm::vec3(1, 2, 3)), 1.0f);
  box.setParent(nullptr);
  EXPECT_EQ(box.parent(), nullptr);
  EXPECT_NEAR(glm::distance(box.position(), glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
  EXPECT_EQ(e->findObject("Box"), &box);
  // Without keeping the pose, local values stay and the world pose follows.
  box.setParent(&rig, false);
  // The local position is (1, 2, 3) again after the time as a root. Rig's turn takes it to (3, 2,
  // -1), and Rig's own x of 10 is then added.
  EXPECT_NEAR(glm::distance(box.position(), glm::vec3(10 + 3, 2, -1)), 0.0f, 1e-4f);
}

// World poses are kept between reads: every change of a local pose, of a
// world pose or of the parent must show in the poses below it at once.
TEST(EngineObjects, WorldPosesFollowEveryChangeAboveThemAfterBeingRead) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Root", "position": [5, 0, 0], "children": [
    {"name": "Mid", "position": [0, 1, 0], "rotation": [0, 90, 0], "children": [
      {"name": "Leaf", "position": [0, 0, 2]}]}]}]})");
  auto& root = e.find("Root");
  auto& mid = e.find("Root/Mid");
  auto& leaf = e.find("Root/Mid/Leaf");
  // The pose worked out from the local values up the chain, nothing kept.
  auto expected = [](const engine::SceneObject& o) {
    glm::mat4 m(1.0f);
    // Goes from the object up to its root, each time putting the ancestor's translation, rotation
    // and scale on the left, so that the root's transform is applied last.
    for (const engine::SceneObject* x = &o; x; x = x->parent())
      m = glm::translate(glm::mat4(1.0f), x->localPosition()) * glm::mat4_cast(x->localRotation()) *
          glm::scale(glm::mat4(1.0f), x->localScale()) * m;
    return m;
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes add up: each starts from the state the one before it left, so their order matters.
  // Scales stay uniform throughout, which keeps shear out of the matrices and lets a kept pose be
  // expressed exactly in local values.
  const std::vector<Change> changes = {
      {"root moves",
       [&] {
         root.setLocalPosition({-3, 4, 1});
       }},
      {"mid turns", [&] { mid.setLocalRotation(glm::angleAxis(0.7f, glm::vec3(1, 0, 0))); }},
      {"root grows",
       [&] {
         root.setLocalScale({2, 2, 2});
       }},
      {"mid placed in the world",
       [&] {
         mid.setPosition({1, 1, 1});
       }},
      {"root turned in the world",
       [&] { root.setRotation(glm::angleAxis(1.2f, glm::vec3(0, 0, 1))); }},
      {"leaf moves to the root", [&] { leaf.setParent(&root, false); }},
      {"leaf moves back keeping its pose", [&] { leaf.setParent(&mid); }},
      {"mid becomes a root", [&] { mid.setParent(nullptr, false); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    (void)leaf.position();  // read, so that the poses are kept
    c.apply();
    // Worked out after the change and from local values only, so a stale pose in leaf cannot slip
    // into the expected value.
    const glm::mat4 want = expected(leaf);
    EXPECT_NEAR(glm::distance(leaf.position(), glm::vec3(want[3])), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(leaf.up(), glm::normalize(glm::vec3(want[1]))), 0.0f, 1e-4f);
    // With a uniform scale s every column of the matrix has length s, and the scale vector has
    // length s times the square root of 3. For s = 2 both sides are about 3.46. A non-uniform
    // scale in the list above would break this check.
    EXPECT_NEAR(glm::length(leaf.lossyScale()), glm::length(glm::vec3(want[0])) * std::sqrt(3.0f),
                1e-4f);
  }
}

TEST(EngineObjects, ReparentingRefusesCyclesAndNestingPastTheLimit) {
  // Scene events can reparent objects one by one (attachment helpers do), so
  // the depth limit of scene files holds at run time too.
  TestEngine e;
  e.load(R"({"objects": [{"name": "Pair", "children": [{"name": "Leaf"}]}]})");
  constexpr int kMax = engine::SceneObject::kMaxDepth;
  std::vector<engine::SceneObject*> chain;
  // Runs one step past the limit on purpose: it makes kMax + 1 objects, and the last setParent is
  // the one that must be refused.
  for (int i = 0; i <= kMax; ++i) {
    chain.push_back(&e->createObject("O" + std::to_string(i)));
    if (i) chain[i]->setParent(chain[i - 1]);
  }
  // Depth counts from 1 at a root, so the object at index kMax - 1 sits exactly on the limit.
  EXPECT_EQ(chain[kMax - 1]->depth(), kMax);
  EXPECT_EQ(chain[kMax]->parent(), nullptr);
  EXPECT_EQ(chain[0]->subtreeHeight(), kMax);
  EXPECT_EQ(e.lines().back(), "setParent: O" + std::to_string(kMax) + " under " +
                                  chain[kMax - 1]->path() + " would nest objects deeper than " +
                                  std::to_string(kMax) + " levels; it stays where it is");

  // A subtree counts with its own height.
  auto& pair = e.find("Pair");
  // Pair and its Leaf take two levels. The new parent has depth kMax - 2, so Pair lands at kMax -
  // 1 and Leaf at kMax, which just fits. One parent further down would put Leaf at kMax + 1; that
  // move is refused and Pair keeps the parent it had.
  pair.setParent(chain[kMax - 3]);
  EXPECT_EQ(pair.parent(), chain[kMax - 3]);
  pair.setParent(chain[kMax - 2]);
  EXPECT_EQ(pair.parent(), chain[kMax - 3]);
  EXPECT_EQ(pair.child(0)->depth(), kMax);

  // A parent inside the object's own subtree is refused too.
  chain[0]->setParent(chain[5]);
  // The refusal leaves both ends untouched. Had the move gone through, the parent links would form
  // a ring, and a walk up to the root would never end.
  EXPECT_EQ(chain[0]->parent(), nullptr);
  EXPECT_EQ(chain[5]->parent(), chain[4]);
}

TEST(EngineObjects, FindByPathWithOrWithoutAScene) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Canvas", "children": [{"name": "Start"}]}]})", "Menu");
  e.load(R"({"objects": [{"name": "Canvas"}]})", "Other");
  // Both scenes have a Canvas, but only the one in Menu has a Start below it, so the bare path
  // must lead there.
  EXPECT_EQ(e->findObject("Canvas/Start"), e->findScene("Menu")->find("Canvas/Start"));
  EXPECT_EQ(e->findObject("Menu:Canvas/Start"), e->findObject("Canvas/Start"));
  EXPECT_EQ(e->findObject("Other:Canvas"), e->findScene("Other")->roots()[0].get());
  // A scene prefix is binding: the path exists in Menu, yet the search does not fall back to it.
  EXPECT_EQ(e->findObject("Other:Canvas/Start"), nullptr);
  EXPECT_EQ(e->findObject("Nowhere:Canvas"), nullptr);
}

TEST(EngineObjects, FindByTagAndActiveComponentOfType) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Off", "tag": "Player", "active": false, "components": [{"type": "Probe"}]},
    {"name": "On", "tag": "Player", "components": [{"type": "Probe", "enabled": false}]},
    {"name": "Third", "components": [{"type": "Probe"}]}]})");
  // Off comes first in the file and has the tag, but it is inactive and passed over. A search by
  // type is stricter: it also skips the disabled Probe on On, which leaves Third.
  EXPECT_EQ(e->findWithTag("Player"), &e.find("On"));
  EXPECT_EQ(e->findObjectOfType<Probe>(), &e.component<Probe>("Third"));
}

TEST(EngineObjects, CloneCopiesFieldsAndRemapsInnerReferences) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Ball", "components": [{"type": "Probe", "count": 7, "target": "Ball/Core", "other": "Outside"}],
     "children": [{"name": "Core"}]},
    {"name": "Outside", "components": [{"type": "Probe"}]}]})");
  // The arguments of the glm::quat constructor start with w, so this is the identity rotation.
  auto& copy = e->instantiate(e.find("Ball"), {5, 0, 0}, glm::quat(1, 0, 0, 0));
  auto* p = copy.getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  // A reference into the cloned subtree moves to the copy's own Core, while one that points
  // outside it, as below, stays with the original target.
  EXPECT_EQ(p->target.get(), copy.find("Core"));
  EXPECT_EQ(p->other.get(), &e.component<Probe>("Outside"));
  EXPECT_EQ(copy.position(), glm::vec3(5, 0, 0));
}

TEST(EngineObjects, KeptAcrossSingleLoads) {
  TestEngine e(ORV_FIXTURES_DIR);
  e->loadScene("two_objects");
  auto& keep = e.find("First");
  e->dontDestroyOnLoad(keep);
  // Held by a Ref because the next load destroys it. keep can be a plain reference, since its
  // object lives on in the persistent scene.
  engine::Ref<engine::SceneObject> second(&e.find("Second"));
  e->loadScene("two_objects");
  EXPECT_TRUE(second == nullptr);
  EXPECT_EQ(keep.scene(), &e->persistentScene());
  EXPECT_TRUE(keep.alive());
}

TEST(EngineRefs, MissingRequiredReferenceIsLoggedOnceAndFrameGoesOn) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Broken", "components": [{"type": "Probe"}]},
    {"name": "Fine", "components": [{"type": "Probe"}]}]})");
  auto& broken = e.component<Probe>("Broken");
  // Nothing sets the required target, so using it fails inside the listener. The failure has to be
  // caught and logged there, or it would escape from Fire and end the test.
  broken.OnFire.addListener([&] { broken.UseTarget(); });
  for (int i = 0; i < 3; ++i) broken.Fire();
  EXPECT_EQ(e.loggedCount("missing reference Broken: Probe: target"), 1u)
      << ::testing::PrintToString(e.lines());
  e.frame();
  EXPECT_EQ(e.component<Probe>("Fine").count, 0);
}

TEST(EngineRefs, ReferencesOfComponentsMadeByCodeNameTheirObjectAndField) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Made"}]})");
  // This component never went through scene data, yet the message must still name its object and
  // field.
  auto& made = e.find("Made").addComponent<Probe>();
  made.OnFire.addListener([&] { made.UseTarget(); });
  made.Fire();
  EXPECT_EQ(e.loggedCount("missing reference Made: Probe: target"), 1u)
      << ::testing::PrintToString(e.lines());
}

TEST(EngineRefs, ARepeatedDataErrorIsReportedOncePerSceneLoad) {
  TestEngine e;
  const char* scene = R"({"objects": [{"name": "Broken", "components": [{"type": "Probe"}]}]})";
  for (int load = 1; load <= 3; ++load) {
    e->loadSceneFromText("Level", scene, engine::LoadMode::Single);
    auto& broken = e.component<Probe>("Broken");
    broken.OnFire.addListener([&] { broken.UseTarget(); });
    broken.Fire();
    broken.Fire();
    // Two uses per load give one line per load: the total is 1, 2 and then 3, not 6. Each load
    // therefore has to forget what it has already reported.
    EXPECT_EQ(e.loggedCount("missing reference Broken: Probe: target"), static_cast<size_t>(load));
  }
}

TEST(EngineRefs, ReferenceReadsNullAfterSceneUnload) {
  TestEngine e;
  auto& s = e.load(R"({"objects": [{"name": "X"}]})");
  engine::Ref<engine::SceneObject> x(&e.find("X"));
  e->unloadScene(s);
  EXPECT_FALSE(x);
  EXPECT_EQ(x.get(), nullptr);
}

TEST(EngineEvents, CallsRunInOrderWithArgumentsAndSkipDestroyedTargets) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Src", "components": [{"type": "Probe", "OnFire": [
      {"target": "Dst", "op": "Add", "arg": 2},
      {"target": "Gone", "op": "Add", "arg": 100},
      {"target": "Dst:Probe", "op": "Say", "arg": "hi"},
      {"target": "Dst", "op": "SetSpeed", "arg": 1.5},
      {"target": "Dst", "op": "Point", "arg": "Src"},
      {"target": "Lamp", "op": "SetActive", "arg": false}
    ]}]},
    {"name": "Dst", "components": [{"type": "Probe"}]},
    {"name": "Gone", "components": [{"type": "Probe"}]},
    {"name": "Lamp"}]})");
  // Done before Fire, so the second call in the list has lost its target. It must be skipped
  // without stopping the calls after it: the text, the speed, the pointer and the lamp are all set
  // by later entries.
  e->destroy(e.find("Gone"));
  e.component<Probe>("Src").Fire();
  auto& d = e.component<Probe>("Dst");
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(d.text, "hi");
  EXPECT_FLOAT_EQ(d.speed, 1.5f);
  EXPECT_EQ(d.pointed, &e.find("Src"));
  EXPECT_FALSE(e.find("Lamp").activeSelf());
  engine::SceneEvent unset;
  unset.invoke();  // does nothing
}

// Adds nothing of its own; it is there so that the tests can exercise what SceneSingleton
// provides.
class Manager : public engine::SceneSingleton<Manager> {};

// Hides its own props when it goes, as a cutscene does.
class Hider : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> props;
  // Uses props without checking it, so the reference must still resolve while the scene is being
  // torn down.
  void onDisable() override { props->setActive(false); }
};

}  // namespace

// The string is the type name that scene files use. These registrations stand outside the unnamed
// namespace, which is closed above and opened again below for them.
ENGINE_COMPONENT(Manager, "Manager") {}
ENGINE_COMPONENT(Hider, "Hider") {
  t.field("props", &Hider::props, engine::Need::Required);
}

namespace {

TEST(EngineObjects, TeardownHooksStillReachTheirOwnDyingSubtree) {
  TestEngine e;
  auto& scene = e.load(
      R"({"objects": [{"name": "Cutscene", "components": [{"type": "Hider", "props": "Cutscene/Props"}],
    "children": [{"name": "Props"}]}]})");
  // Props is a child of the object whose hook uses it, so both die in the same unload. During the
  // hook the reference must still work, or a missing reference would be logged; after the unload
  // it must read as empty.
  engine::Ref<engine::SceneObject> props(&e.find("Cutscene/Props"));
  e->unloadScene(scene);
  EXPECT_FALSE(e.logged("missing reference")) << ::testing::PrintToString(e.lines());
  EXPECT_FALSE(props);
}

}  // namespace

namespace {

TEST(EngineSingleton, FindsCreatesAndRemovesDuplicates) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Holder", "components": [{"type": "Manager"}]}]})");
  EXPECT_EQ(&Manager::Instance()->object(), &e.find("Holder"));
  e.load(
      R"({"objects": [{"name": "Dupe", "components": [{"type": "Manager"}, {"type": "Probe"}]}]})",
      "Second");
  // The whole object goes, along with its Probe, and not just the second Manager.
  EXPECT_EQ(e->findObject("Dupe"), nullptr);
  // "Test" is the name a scene gets when load is given none. Unloading it takes Holder away, so
  // the next Instance finds no Manager and creates an object named after the type.
  e->unloadScene(*e->findScene("Test"));
  Manager* created = Manager::Instance();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->object().name(), "Manager");
}

}  // namespace
