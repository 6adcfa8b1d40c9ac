/*
 * Checks the JSON snapshot of a running engine and the functions that write text and snapshots to
 * disk. The dump tests load a scene, step some frames and compare parts of what dumpState returns.
 * The write tests use temporary folders and read the files back, covering replacement, refused
 * targets and a full round trip.
 */
#include "engine/StateDump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/InputScript.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using testing_support::Probe;
using testing_support::TempDir;
using testing_support::TestEngine;
using Json = nlohmann::json;

namespace {

using testing_support::readFile;

TEST(StateDump, ObjectTreeTransformsComponentsAndFields) {
  TestEngine e;
  // The scene sets flags such as `enabled` and `active` to false, and the probe's target names a
  // child that appears later in the text.
  e.load(R"({"objects": [
    {"name": "Rig", "tag": "Player", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"type": "Probe", "count": 3, "text": "hi", "target": "Rig/Hand", "enabled": false}],
     "children": [{"name": "Hand", "position": [0, 0, 0.1], "active": false}]}]})",
         "Level");
  e.frame();
  // Kept for the whole test because the references below point into it. It is const, so indexing
  // cannot add a missing key.
  const Json s = engine::dumpState(*e);
  ASSERT_EQ(s["scenes"].size(), 1u);
  EXPECT_EQ(s["scenes"][0]["name"], "Level");
  const Json& rig = s["scenes"][0]["objects"][0];
  EXPECT_EQ(rig["name"], "Rig");
  EXPECT_EQ(rig["tag"], "Player");
  EXPECT_EQ(rig["activeSelf"], true);
  EXPECT_EQ(rig["rotation"], Json::parse("[0, 90, 0]"));
  EXPECT_EQ(rig["localScale"], Json::parse("[2, 2, 2]"));
  const Json& probe = rig["components"][0];
  EXPECT_EQ(probe["type"], "Probe");
  EXPECT_EQ(probe["enabled"], false);
  EXPECT_EQ(probe["fields"]["count"], 3);
  EXPECT_EQ(probe["fields"]["text"], "hi");
  EXPECT_EQ(probe["fields"]["target"], "Rig/Hand");
  // The scene does not set `other`, yet the dump must still carry the key, with null as its value.
  EXPECT_EQ(probe["fields"]["other"], nullptr);

  const Json& hand = rig["children"][0];
  EXPECT_EQ(hand["path"], "Rig/Hand");
  EXPECT_EQ(hand["activeSelf"], false);
  EXPECT_EQ(hand["activeInHierarchy"], false);
  // The match is exact: a float 0.1 widened to double, about 0.1000000015, would fail.
  EXPECT_EQ(hand["localPosition"], Json::parse("[0, 0, 0.1]"));
  // World pose through the parent's turn and scale: z 0.1 × 2 turned to +x; no "-0".
  EXPECT_EQ(hand["position"], Json::parse("[10.2, 0, 0]")) << hand["position"];
  // Hand sets no rotation of its own, so its world rotation is the parent's 90 degree turn.
  EXPECT_EQ(hand["rotation"], Json::parse("[0, 90, 0]"));
}

TEST(StateDump, KeptObjectsSettingsTimeAndSystems) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Music", "tag": "BGM"}, {"name": "Gone"}]})");
  // Moves Music out of the scene's list, so the dump shows it under keptAcrossLoads instead.
  e->dontDestroyOnLoad(e.find("Music"));
  e->settings().set("SelectedLevel", 4);
  e->system<engine::InputScriptSystem>().setScript(
      engine::InputScript::parse("0 timescale 0.5", "s.txt"));
  e.frames(3);
  // No frame may run between this and the dump, or the object would no longer be in the marked
  // state under test.
  e->destroy(e.find("Gone"));  // marked but not yet freed: already gone from the dump

  const Json s = engine::dumpState(*e);
  EXPECT_EQ(s["format"], 1);
  EXPECT_TRUE(s["scenes"][0]["objects"].empty()) << s["scenes"];
  ASSERT_EQ(s["keptAcrossLoads"]["objects"].size(), 1u);
  EXPECT_EQ(s["keptAcrossLoads"]["objects"][0]["tag"], "BGM");
  EXPECT_EQ(s["settings"], Json::parse(R"({"SelectedLevel": 4})"));
  EXPECT_EQ(s["time"]["frame"], 3);
  EXPECT_DOUBLE_EQ(s["time"]["timeScale"].get<double>(), 0.5);
  // Three frames of 1/60 give 0.05; the time scale of 0.5 does not slow real time.
  EXPECT_DOUBLE_EQ(s["time"]["realtime"].get<double>(), 3.0 / 60.0);
  EXPECT_EQ(s["systems"]["input"]["applied"], 1);
}

TEST(StateDumpWrite, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  // The "out" folder does not exist yet, so the first write also has to create it.
  const auto file = dir.path() / "out" / "state.json";
  std::string error;
  ASSERT_TRUE(engine::writeFileAtomically(file, "old", error)) << error;
  ASSERT_TRUE(engine::writeFileAtomically(file, "new content", error)) << error;
  EXPECT_EQ(readFile(file), "new content");
  // Counts whatever is in the folder, so a leftover temporary shows under any name.
  size_t entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(StateDumpWrite, RefusedTargetsKeepWhatWasThere) {
  TempDir dir;
  std::string error;
  // A directory in the way.
  std::filesystem::create_directories(dir.path() / "taken");
  EXPECT_FALSE(engine::writeFileAtomically(dir.path() / "taken", "x", error));
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "taken"));
  // A parent that is a file.
  ASSERT_TRUE(engine::writeFileAtomically(dir.path() / "plain", "keep", error));
  // Drops the message from the directory case, so the check below proves that this call set its
  // own.
  error.clear();
  EXPECT_FALSE(engine::writeFileAtomically(dir.path() / "plain" / "state.json", "x", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(readFile(dir.path() / "plain"), "keep");
}

TEST(StateDumpWrite, WriteStateIsTheDumpAsJson) {
  TestEngine e;
  e.load(
      R"({"objects": [{"name": "Only", "components": [{"type": "Probe", "text": "caf\u00e9"}]}]})");
  TempDir dir;
  std::string error;
  ASSERT_TRUE(engine::writeState(*e, dir.path() / "s.json", error)) << error;
  // Both dumps describe the same moment, as no frame runs between the write and the comparison.
  const Json back = Json::parse(readFile(dir.path() / "s.json"));
  EXPECT_EQ(back, engine::dumpState(*e));
  // In the scene's raw string the escape is decoded by the JSON parser, here by the compiler; both
  // must end up as the same accented letter.
  EXPECT_EQ(back["scenes"][0]["objects"][0]["components"][0]["fields"]["text"], "caf\u00e9");
}

}  // namespace
