/*
 * Fixes what scene files may contain, how their parts are put together, and how each refusal is
 * worded. Problems surface in three ways: loading from text throws a SceneLoadError, loading by
 * name returns a false value and logs, and the validator returns a list. Two tables hold the
 * refused inputs, one for faults in the content of a single text and one for size, depth and
 * include limits that need files on disk. The remaining tests cover successful loads, load modes
 * and timing, and the validator's reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/SceneLoader.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// One refused text and where its first problem must point. The path and field are empty when the
// fault belongs to the file as a whole, as with malformed JSON. The message needs to hold only a
// part of the real one.
struct BadFile {
  const char* name;
  const char* json;
  const char* objectPath;
  const char* field;
  const char* message;
};

class EngineBadSceneFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(EngineBadSceneFile, RefusedWithFileObjectAndFieldAndNothingStays) {
  TestEngine e;
  // A scene that is already loaded, to show that a refused load neither adds a scene nor disturbs
  // the others.
  e.load(R"({"objects": [{"name": "Existing"}]})", "Before");
  try {
    e->loadSceneFromText("Bad", GetParam().json);
    FAIL() << "loaded";
  } catch (const engine::SceneLoadError& err) {
    ASSERT_FALSE(err.problems().empty());
    // Only the first problem is compared, so each text should contain a single fault.
    const auto& p = err.problems().front();
    // The file name is made from the scene name handed to the load.
    EXPECT_EQ(p.file, "Bad.json");
    EXPECT_EQ(p.objectPath, GetParam().objectPath);
    EXPECT_EQ(p.field, GetParam().field);
    EXPECT_NE(p.message.find(GetParam().message), std::string::npos) << p.message;
  }
  EXPECT_EQ(e->scenes().size(), 1u);
  EXPECT_EQ(e->findScene("Bad"), nullptr);
  EXPECT_NE(e->findObject("Existing"), nullptr);
}

// Fields are written as component type and field, with an index for list entries, as in
// "Probe.OnFire[0]"; a fault in the type itself gives just the type. An object without a name
// appears as "?". A repeated key is found before any object is built, so its place is in the
// message and not in the object path. The brackets of the last case are never closed, so the depth
// limit must be met before the end of the text is.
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
        BadFile{
            "OperationOfTwoArguments",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "OnFire": [{"target": "A", "op": "Tune", "arg": 1}]}]}]})",
            "A", "Probe.OnFire[0]", "takes 2 arguments"},
        BadFile{"StateField",
                R"({"objects": [{"name": "A", "components": [{"type": "Probe", "hits": 2}]}]})",
                "A", "Probe.hits", "run-time state"},
        BadFile{"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 1}]})", "A", "colour",
                "unknown key"},
        BadFile{"NamelessObject", R"({"objects": [{"components": []}]})", "?", "name",
                "non-empty name"},
        BadFile{"HugeNumber", "{\"objects\": [{\"name\": \"A\",\n \"position\": [0, 1e400, 0]}]}",
                "", "", "malformed JSON at line 2, column "},
        BadFile{
            "MaxUnsignedInteger",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
            "A", "Probe.count", "integer out of range"},
        BadFile{
            "MaxUnsignedArgument",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "OnFire": [{"target": "A", "op": "Add", "arg": 18446744073709551615}]}]}]})",
            "A", "Probe.OnFire[0]", "integer argument out of range"},
        BadFile{"DuplicateKey", R"({"objects": [{"name": "A", "tag": "x", "tag": "y"}]})", "", "",
                "duplicate key \"tag\" in objects[0]"},
        BadFile{"Deep",
                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
                "", "", "nested deeper than 200 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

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
  // The child is listed after the component that names it, and B after A, so references can be
  // resolved only once all the objects exist.
  EXPECT_EQ(a.target.get(), &e.find("A/Child"));
  // Being disabled does not hide a component from references, just as the inactive child above can
  // still be a target.
  EXPECT_EQ(a.other.get(), &e.component<Probe>("B"));
  ASSERT_EQ(a.list.size(), 2u);
  EXPECT_EQ(a.list[0].get(), &e.find("B"));
  EXPECT_EQ(e.find("A").tag(), "Player");
  EXPECT_FALSE(e.find("A/Child").activeSelf());
  EXPECT_FALSE(e.component<Probe>("B").enabled());
  // A forward of +z turned 90 degrees about y points along +x.
  EXPECT_NEAR(glm::distance(e.find("A").forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
}

TEST(EngineSceneFiles, SameNamedOperationsArePickedByTheAuthoredArgument) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "OnFire": [
    {"target": "A", "op": "Poke"}, {"target": "A", "op": "Poke", "arg": 9}]}]}]})");
  auto& a = e.component<Probe>("A");
  // Both calls share the name Poke, and the presence of "arg" decides which operation runs. The
  // text comes from the one without an argument and the count from the one with it, so the checks
  // show that each was reached.
  a.Fire();
  EXPECT_EQ(a.text, "poked");
  EXPECT_EQ(a.count, 9);
}

TEST(EngineSceneFiles, SceneNamesMustBePlain) {
  TestEngine e(ORV_FIXTURES_DIR);
  // Steps to a parent folder, separators of both kinds, an absolute path, an empty name and a name
  // with its extension: each is refused for its form.
  for (const char* bad : {"../etc/passwd", "a/b", "..", "", "a\\b", "x.json", "/abs"}) {
    EXPECT_FALSE(e->loadScene(bad)) << bad;
  }
  EXPECT_TRUE(e.logged("is not a plain scene name"));
  // The form of this name is fine, so it gets past that check and fails with a different message
  // because there is no such file.
  EXPECT_FALSE(e->loadScene("does_not_exist"));
  EXPECT_TRUE(e.logged("scene \"does_not_exist\" not found"));
  EXPECT_TRUE(e->loadScene("two_objects"));
}

TEST(EngineSceneFiles, SingleReplacesAdditiveAddsAsyncCompletesLater) {
  TestEngine e(ORV_FIXTURES_DIR);
  e->loadScene("two_objects");
  // The same file may be loaded twice; each load counts as a scene of its own.
  e->loadScene("two_objects", engine::LoadMode::Additive);
  EXPECT_EQ(e->scenes().size(), 2u);
  // Single removes both earlier copies, not just one of them.
  e->loadScene("two_objects", engine::LoadMode::Single);
  EXPECT_EQ(e->scenes().size(), 1u);
  auto op = e->loadSceneAsync("two_objects", engine::LoadMode::Additive);
  // Nothing has been loaded yet: the operation completes during the next frame.
  EXPECT_FALSE(op->done);
  EXPECT_EQ(e->scenes().size(), 1u);
  e.frame();
  EXPECT_TRUE(op->done);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(e->scenes().size(), 2u);
  auto bad = e->loadSceneAsync("missing_scene", engine::LoadMode::Additive);
  e.frame();
  // A failed load is marked done as well as failed, so code that waits for done does not hang on a
  // missing scene.
  EXPECT_TRUE(bad->done && bad->failed);
}

TEST(EngineSceneFiles, LoadFromInsideAFrameCompletesAtTheFrameEnd) {
  TestEngine e(ORV_FIXTURES_DIR);
  e->loadScene("two_objects");
  size_t during = 0;
  e->post([&] {
    e->loadScene("two_objects");
    during = e->scenes().size();
  });
  // Both loads contain an object called First, so a search by name cannot tell old from new. A
  // reference to the old one can: it reads as empty once its scene has been replaced.
  engine::Ref<engine::SceneObject> first(&e.find("First"));
  e.frame();
  // The load was asked for within the frame but had not happened yet, so the old scene was still
  // the only one.
  EXPECT_EQ(during, 1u);
  EXPECT_FALSE(first);  // replaced by the new load
  EXPECT_NE(e->findObject("First"), nullptr);
}

TEST(EngineSceneFiles, IncludesSpliceAndRefuseEscapes) {
  TestEngine e(ORV_FIXTURES_DIR);
  // The include entry is replaced by the objects of the part, which become direct children of Root
  // with no object in between for the part itself.
  e.load(R"({"objects": [{"name": "Root", "children": [{"include": "parts/two"}]}]})");
  EXPECT_NE(e->findObject("Root/First"), nullptr);
  EXPECT_NE(e->findObject("Root/Second"), nullptr);
  EXPECT_THROW(e->loadSceneFromText("X", R"({"objects": [{"include": "../two_objects"}]})"),
               engine::SceneLoadError);
}

TEST(EngineSceneFiles, ValidateReportsEveryProblemIncludingEmptyRequiredReferences) {
  TestEngine e;
  auto problems = engine::SceneLoader::validateText(*e, R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "count": "x"}]},
    {"name": "B", "components": [{"type": "Nope"}]}]})",
                                                    "f.json");
  std::vector<std::string> lines;
  for (auto& p : problems) lines.push_back(p.format());
  // All the problems are gathered in one pass, and the bad value in A does not hide those after
  // it. The empty target of A comes last, behind the fault in B, because references are checked
  // after the objects of the whole file have been gone through.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "f.json: A: Probe.count: expected an integer, got a text",
                       "f.json: B: Nope: unknown component type \"Nope\"",
                       "f.json: A: Probe.target: required reference is empty",
                   }));
}

// A scene folder written by the test.
class SceneFolder {
 public:
  // The name may include a subfolder, as in "parts/a", which is created when needed.
  void write(const std::string& name, const std::string& text) {
    const auto file = dir_.path() / (name + ".json");
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before an engine reads it.
    std::ofstream(file) << text;
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  testing_support::TempDir dir_;
};

// Builds a chain of objects, each the only child of the one before, with an empty child list at
// the end. Every object adds two levels of JSON and the outer frame two more: nested(70) has 142
// levels, which is within the 200 allowed to the text, so it is the limit of 64 objects that stops
// it.
std::string nested(int depth) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "]}";
}

// Files no level comes near are refused with one clear problem, by a load
// during a run (which goes on) and by the validator alike; the walks never
// get to recurse through them.
struct LimitCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // "Scene" is loaded
  // Looked for both in the engine's log and in the validator's first problem, so the two must use
  // the same wording.
  const char* problem;
};

class EngineSceneLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(EngineSceneLimits, RefusedWithAClearProblem) {
  SceneFolder folder;
  for (auto& [name, text] : GetParam().files) folder.write(name, text);
  // Loaded first and looked up again after the refusal, to show that the running game keeps its
  // scene and can go on with another frame.
  folder.write("Fine", R"({"objects": [{"name": "Fine"}]})");
  TestEngine e(folder.path());
  ASSERT_TRUE(e->loadScene("Fine"));
  e.frame();
  EXPECT_FALSE(e->loadScene("Scene", engine::LoadMode::Additive));
  // Exactly one line: a text that goes wrong in many places, such as a part that includes itself
  // ten times, must not flood the log.
  EXPECT_EQ(e.loggedCount(GetParam().problem), 1u) << ::testing::PrintToString(e.lines());
  EXPECT_NE(e->findObject("Fine"), nullptr);
  e.frame();
  const auto problems = engine::SceneLoader::validate(*e, folder.path() / "Scene.json");
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().format().find(GetParam().problem), std::string::npos)
      << problems.front().format();
}

const std::string kPart = R"({"objects": [{"name": "P"}]})";
// Makes a scene that consists of the same include repeated. For 2 times and "parts/a" the list is
// {"include": "parts/a"}, {"include": "parts/a"}, with a comma before each entry but the first.
std::string includes(const std::string& part, int times) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < times; ++i)
    s += (i ? ", " : "") + std::string(R"({"include": ")") + part + "\"}";
  return s + "]}";
}

// DeepAcrossParts puts a part of 64 levels, allowed by itself, under one more object, so depth has
// to be counted across files. FanOut has no cycle, but its includes multiply to 10 + 100 + 1000 =
// 1110, well over 256. TooManyBytes includes one file of a little more than 262144 bytes 20 times:
// sixteen copies already pass 4194304, so each include is counted, not each distinct file.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineSceneLimits,
    ::testing::Values(
        LimitCase{"ObjectsTooDeep", {{"Scene", nested(70)}}, "objects nest deeper than 64 levels"},
        LimitCase{"TenThousandDeep", {{"Scene", nested(10000)}}, "nested deeper than 200 levels"},
        LimitCase{
            "DeepAcrossParts",
            {{"Scene", R"({"objects": [{"name": "R", "children": [{"include": "parts/d"}]}]})"},
             {"parts/d", nested(64)}},
            "objects nest deeper than 64 levels"},
        LimitCase{"SelfInclude",
                  {{"Scene", includes("parts/a", 1)}, {"parts/a", includes("parts/a", 10)}},
                  "include cycle: parts/a -> parts/a"},
        LimitCase{"CycleWithItsChain",
                  {{"Scene", includes("parts/a", 1)},
                   {"parts/a", includes("parts/b", 1)},
                   {"parts/b", includes("parts/a", 1)}},
                  "include cycle: parts/a -> parts/b -> parts/a"},
        LimitCase{"FanOut",
                  {{"Scene", includes("parts/a", 10)},
                   {"parts/a", includes("parts/b", 10)},
                   {"parts/b", includes("parts/c", 10)},
                   {"parts/c", kPart}},
                  "more than 256 included parts"},
        LimitCase{"TooManyBytes",
                  {{"Scene", includes("parts/big", 20)},
                   {"parts/big", R"({"objects": [{"name": "B", "comment": ")" +
                                     std::string(1 << 18, 'x') + "\"}]}"}},
                  "larger than 4194304 bytes"},
        LimitCase{"HugeNumberInAPart",
                  {{"Scene", includes("parts/n", 1)},
                   {"parts/n", R"({"objects": [{"name": "P", "position": [1e400, 0, 0]}]})"}},
                  "parts/n.json: malformed JSON at line 1, column"},
        LimitCase{
            "DuplicateKeyInAPart",
            {{"Scene", includes("parts/n", 1)}, {"parts/n", R"({"objects": [], "objects": []})"}},
            "parts/n.json: duplicate key \"objects\" in the top"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineSceneFiles, AFolderNamedLikeASceneIsNamedSo) {
  SceneFolder folder;
  // The folders carry the full file names, extension included, so a check that the path exists
  // would succeed for both of them.
  std::filesystem::create_directories(folder.path() / "Yard.json");
  std::filesystem::create_directories(folder.path() / "parts" / "p.json");
  folder.write("Scene", R"({"objects": [{"include": "parts/p"}]})");
  TestEngine e(folder.path());
  EXPECT_FALSE(e->loadScene("Yard"));
  EXPECT_TRUE(e.logged("Yard.json is a folder, not a file")) << ::testing::PrintToString(e.lines());
  // The same fault is reached through an include this time, and the message has to name the part,
  // not the scene that includes it.
  EXPECT_FALSE(e->loadScene("Scene"));
  EXPECT_TRUE(e.logged("p.json is a folder, not a file")) << ::testing::PrintToString(e.lines());
  const auto problems = engine::SceneLoader::validate(*e, folder.path() / "Yard.json");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].message, "is a folder, not a file");
}

TEST(EngineSceneFiles, ValidateReportsEmptyEntriesOfReferenceArrays) {
  TestEngine e;
  // The target is filled in so that the required reference is met, which leaves the two nulls as
  // the only problems. Their indexes count positions in the list as written, so the valid entries
  // between them are counted too.
  auto problems = engine::SceneLoader::validateText(*e, R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "target": "A", "list": ["A", null, "A", null]}]}]})",
                                                    "f.json");
  std::vector<std::string> lines;
  for (auto& p : problems) lines.push_back(p.format());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "f.json: A: Probe.list[1]: empty entry (the game skips it)",
                       "f.json: A: Probe.list[3]: empty entry (the game skips it)",
                   }));
}

}  // namespace
