// `orv validate --unused`: the game's component types that no scene places,
// and the check that the game's own scenes place every one of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "support/OrvProcess.h"
#include "support/TestEngine.h"

using testing_support::runOrv;
using testing_support::TempDir;

namespace {

std::set<std::string> unusedIn(const std::string& out) {
  std::set<std::string> types;
  std::istringstream in(out);
  const std::string prefix = "unused component type: ";
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) types.insert(l.substr(prefix.size()));
  return types;
}

void write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(AppValidateUnused, ListsTheGameTypesThatNoSceneOfTheFolderPlaces) {
  TempDir dir;
  const auto scenes = dir.path() / "scenes";
  // Placed through an include of a sub-folder's part.
  write(scenes / "parts" / "Zone.json",
        R"({"objects": [{"name": "Zone", "components": [{"type": "TriggerEvent"}]}]})");
  write(scenes / "Yard.json", R"({"objects": [
          {"name": "Lamp", "components": [{"type": "Shape"}, {"type": "OrvFx"}]},
          {"include": "parts/Zone"}]})");
  // A refused file places nothing.
  write(scenes / "Broken.json",
        R"({"objects": [{"name": "B", "components": [{"type": "CameraShake", "nope": 1}]}]})");

  const auto r = runOrv({"validate", "--unused", scenes.string()});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  const auto unused = unusedIn(r.out);
  for (const char* type : {"Archery", "CameraShake", "LapCounter", "GameManager", "poses"})
    EXPECT_TRUE(unused.count(type)) << type << "\n" << r.out;
  // Placed ones, and the engine's building blocks whether placed or not.
  for (const char* type : {"TriggerEvent", "OrvFx", "Shape", "SphereCollider", "Button"})
    EXPECT_FALSE(unused.count(type)) << type << "\n" << r.out;
  EXPECT_NE(r.err.find("game component types placed in no scene"), std::string::npos) << r.err;

  // Without the flag the folder's files are judged alone.
  std::filesystem::remove(scenes / "Broken.json");
  const auto plain = runOrv({"validate", scenes.string()});
  EXPECT_EQ(plain.code, 0) << plain.out << plain.err;
  EXPECT_TRUE(unusedIn(plain.out).empty()) << plain.out;
}

// A new game component arrives with the level that plays it.
TEST(GameContent, EveryGameComponentTypeIsPlacedInAScene) {
  std::set<std::string> allowed;
  std::ifstream list(ORV_FIXTURES_DIR "/app/unplaced_component_types.txt");
  ASSERT_TRUE(list) << "no unplaced_component_types.txt";
  for (std::string l; std::getline(list, l);)
    if (!l.empty() && l[0] != '#') allowed.insert(l);

  const auto r = runOrv({"validate", "--unused", ORV_SOURCE_DATA_DIR "/scenes"});
  ASSERT_NE(r.err.find("no problems"), std::string::npos) << r.out << r.err;
  const auto unused = unusedIn(r.out);
  for (const auto& type : unused)
    EXPECT_TRUE(allowed.count(type))
        << type << " is placed in no scene of data/scenes: place it in a level";
  for (const auto& type : allowed)
    EXPECT_TRUE(unused.count(type))
        << type << " is placed now: remove it from tests/fixtures/app/unplaced_component_types.txt";
}

}  // namespace
