/*
 * Feeds the scene loader good and bad scene text and checks both the objects that result and the
 * problems it reports. Bad files come from a table and must be refused whole, with file, object
 * path and field named, while the scene loaded earlier stays in place. The other tests cover field
 * and reference loading, choice of operation by argument, scene names, the timing of single,
 * additive and deferred loads, includes, and validation without loading. Tests that load scenes by
 * name give the engine the fixtures directory.
 */
#include <gtest/gtest.h>

#include "platform/SceneLoader.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// One faulty scene and the problem expected first. The path, field and file must match exactly,
// while `message` need only occur somewhere in the reported text.
struct BadFile {
  const char* name;
  const char* json;
  // Names joined with slashes from the root object down. It is empty when the text cannot be
  // parsed, as no object is known by then, and "?" for an object without a name.
  const char* objectPath;
  // Usually the component type, a dot and the field, with an index in brackets for an entry of a
  // list or event. For a key of the object itself it is the key alone.
  const char* field;
  const char* message;
};

class EngineBadSceneFile : public ::testing::TestWithParam<BadFile> {};

// A valid scene is loaded first, because a refused load must leave neither a half-built "Bad"
// scene nor a gap where the old one was.
TEST_P(EngineBadSceneFile, RefusedWithFileObjectAndFieldAndNothingStays) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Existing"}]})", "Before");
  try {
    e->loadSceneFromText("Bad", GetParam().json);
    FAIL() << "loaded";
  } catch (const engine::SceneLoadError& err) {
    ASSERT_FALSE(err.problems().empty());
    // Compares the first problem alone, so a case still passes if the loader reports more after
    // it.
    const auto& p = err.problems().front();
    EXPECT_EQ(p.file, "Bad.json");
    EXPECT_EQ(p.objectPath, GetParam().objectPath);
    EXPECT_EQ(p.field, GetParam().field);
    EXPECT_NE(p.message.find(GetParam().message), std::string::npos) << p.message;
  }
  EXPECT_EQ(e->scenes().size(), 1u);
  EXPECT_EQ(e->findScene("Bad"), nullptr);
  EXPECT_NE(e->findObject("Existing"), nullptr);
}

// The texts hold one mistake apiece, which keeps the first problem predictable. "WrongValueType"
// puts its mistake in a child to show that the path is built up as "A/B".
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineBadSceneFile,
    ::testing::Values(
        BadFile{"Malformed", "{\"objects\": [", "", "", "malformed JSON at line 1"},
        BadFile{"UnknownType", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "A", "Nope", "unknown component type"},
        BadFile{"UnknownField",
                R"({"objects": [{"name": "A", "components": [{"type": "Probe", "cuont": 1}]}]})",
                "A", "Probe.cuont", "unknown field"},
        BadFile{
            "WrongValueType",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "count": "x"}]}]}]})",
            "A/B", "Probe.count", "expected an integer"},
        BadFile{
            "UnresolvedReference",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "Nowhere/X"}]}]})",
            "A", "Probe.target", "unresolved reference \"Nowhere/X\""},
        BadFile{
            "WrongComponentReference",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "B"}]}, {"name": "B"}]})",
            "A", "Probe.other", "no component of the wanted type"},
        BadFile{
            "UnknownOperation",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "OnFire": [{"target": "A", "op": "Explode"}]}]}]})",
            "A", "Probe.OnFire[0]", "operation Explode"},
        BadFile{
            "WrongArgumentType",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "OnFire": [{"target": "A", "op": "Add", "arg": "two"}]}]}]})",
            "A", "Probe.OnFire[0]", "takes an int argument"},
        BadFile{
            "BadArrayElement",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "list": ["A", 3]}]}]})",
            "A", "Probe.list[1]", "expected an object path"},
        BadFile{"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 1}]})", "A", "colour",
                "unknown key"},
        BadFile{"NamelessObject", R"({"objects": [{"components": []}]})", "?", "name",
                "non-empty name"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refers to B, which the text declares later, so references can be resolved only once the
// objects exist. "B" names an object and "B:Probe" a component on it.
TEST(EngineSceneFiles, FieldsReferencesTransformsAndCommentsLoad) {
  TestEngine e;
  e.load(R"({
    // comments are fine
    "objects": [
      {"name": "A", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "components": [{"type": "Probe", "count": 4, "speed": 2.5, "flag": true, "text": "hi",
                       "target": "A/Child", "other": "B:Probe", "list": ["B", "A/Child"]}],
       "children": [{"name": "Child", "active": false}]},
      {"name": "B", "components": [{"type": "Probe", "enabled": false}]}
    ]})");
  auto& a = e.component<Probe>("A");
  EXPECT_EQ(a.count, 4);
  EXPECT_FLOAT_EQ(a.speed, 2.5f);
  EXPECT_TRUE(a.flag);
  EXPECT_EQ(a.text, "hi");
  // Comparing addresses shows that the reference leads to the very object in the scene, not to an
  // equal copy.
  EXPECT_EQ(a.target.get(), &e.find("A/Child"));
  EXPECT_EQ(a.other.get(), &e.component<Probe>("B"));
  ASSERT_EQ(a.list.size(), 2u);
  EXPECT_EQ(a.list[0].get(), &e.find("B"));
  EXPECT_EQ(e.find("A").tag(), "Player");
  EXPECT_FALSE(e.find("A/Child").activeSelf());
  EXPECT_FALSE(e.component<Probe>("B").enabled());
  // A turn of 90 degrees about y takes forward to +x, which shows that rotations are authored in
  // degrees. The scale of 2 must not stretch the vector.
  EXPECT_NEAR(glm::distance(e.find("A").forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
}

// One Fire runs both entries in turn. The entry without an argument sets the text and the entry
// with 9 sets the count, so picking the same version twice would leave one check failing.
TEST(EngineSceneFiles, SameNamedOperationsArePickedByTheAuthoredArgument) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "OnFire": [
    {"target": "A", "op": "Poke"}, {"target": "A", "op": "Poke", "arg": 9}]}]}]})");
  auto& a = e.component<Probe>("A");
  a.Fire();
  EXPECT_EQ(a.text, "poked");
  EXPECT_EQ(a.count, 9);
}

// Names with separators, dots or nothing in them are refused before any lookup, with a message of
// their own. A plain name without a scene gives the other message. Both return false instead of
// throwing.
TEST(EngineSceneFiles, SceneNamesMustBePlain) {
  TestEngine e(ORV_FIXTURES_DIR);
  for (const char* bad : {"../etc/passwd", "a/b", "..", "", "a\\b", "x.json", "/abs"}) {
    EXPECT_FALSE(e->loadScene(bad)) << bad;
  }
  EXPECT_TRUE(e.logged("is not a plain scene name"));
  EXPECT_FALSE(e->loadScene("does_not_exist"));
  EXPECT_TRUE(e.logged("scene \"does_not_exist\" not found"));
  EXPECT_TRUE(e->loadScene("two_objects"));
}

// The scene count tells the modes apart: 1 after the first load, 2 after the additive one, and
// back to 1 after the single one.
TEST(EngineSceneFiles, SingleReplacesAdditiveAddsAsyncCompletesLater) {
  TestEngine e(ORV_FIXTURES_DIR);
  e->loadScene("two_objects");
  e->loadScene("two_objects", engine::LoadMode::Additive);
  EXPECT_EQ(e->scenes().size(), 2u);
  e->loadScene("two_objects", engine::LoadMode::Single);
  EXPECT_EQ(e->scenes().size(), 1u);
  // The deferred load changes nothing until a frame has run, so `done` and the scene count are
  // checked on both sides of that frame.
  auto op = e->loadSceneAsync("two_objects", engine::LoadMode::Additive);
  EXPECT_FALSE(op->done);
  EXPECT_EQ(e->scenes().size(), 1u);
  e.frame();
  EXPECT_TRUE(op->done);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(e->scenes().size(), 2u);
  // A failed load also counts as done, so code that waits on `done` must look at `failed` before
  // it uses the scene.
  auto bad = e->loadSceneAsync("missing_scene", engine::LoadMode::Additive);
  e.frame();
  EXPECT_TRUE(bad->done && bad->failed);
}

// The posted call runs during the frame, where replacing the scene at once would pull objects away
// from code still using them.
TEST(EngineSceneFiles, LoadFromInsideAFrameCompletesAtTheFrameEnd) {
  TestEngine e(ORV_FIXTURES_DIR);
  e->loadScene("two_objects");
  size_t during = 0;
  e->post([&] {
    e->loadScene("two_objects");
    during = e->scenes().size();
  });
  // The scene count is 1 before and after, so it cannot show the replacement. This reference can:
  // it becomes empty once its object is gone, although a new "First" has taken its place.
  engine::Ref<engine::SceneObject> first(&e.find("First"));
  e.frame();
  EXPECT_EQ(during, 1u);
  EXPECT_FALSE(first);  // replaced by the new load
  EXPECT_NE(e->findObject("First"), nullptr);
}

// The included objects take the place of the include entry, so they become children of Root with
// no extra level between. A path that climbs out with ".." makes the load throw.
TEST(EngineSceneFiles, IncludesSpliceAndRefuseEscapes) {
  TestEngine e(ORV_FIXTURES_DIR);
  e.load(R"({"objects": [{"name": "Root", "children": [{"include": "parts/two"}]}]})");
  EXPECT_NE(e->findObject("Root/First"), nullptr);
  EXPECT_NE(e->findObject("Root/Second"), nullptr);
  EXPECT_THROW(e->loadSceneFromText("X", R"({"objects": [{"include": "../two_objects"}]})"),
               engine::SceneLoadError);
}

// Validation gathers problems instead of stopping at the first. Empty required references come
// last, after those of both objects, even though this one belongs to A. Ordinary loading accepts
// such a gap: the Probe on B in the field test above has no target and still loads.
TEST(EngineSceneFiles, ValidateReportsEveryProblemIncludingEmptyRequiredReferences) {
  TestEngine e;
  auto problems = engine::SceneLoader::validateText(*e, R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "count": "x"}]},
    {"name": "B", "components": [{"type": "Nope"}]}]})",
                                                    "f.json");
  // Comparing whole formatted lines fixes the order and the number of problems as well as their
  // wording.
  std::vector<std::string> lines;
  for (auto& p : problems) lines.push_back(p.format());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "f.json: A: Probe.count: expected an integer, got a text",
                       "f.json: B: Nope: unknown component type \"Nope\"",
                       "f.json: A: Probe.target: required reference is empty",
                   }));
}

}  // namespace
