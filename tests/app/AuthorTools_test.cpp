// What level authors and testers lean on: run-time state that scene data
// cannot preset, and the checks of the shipped scene files.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/SceneLoader.h"
#include "support/JsonSchema.h"
#include "support/OrvProcess.h"
#include "support/TestEngine.h"

using testing_support::runOrv;
using testing_support::TempDir;
using testing_support::TestEngine;
using Json = nlohmann::json;

namespace {

using testing_support::readFile;

const std::string kData = ORV_SOURCE_DATA_DIR;

// An existing file is overwritten, so one folder can serve several runs. Binary mode keeps line
// ends as written on every platform. The path is returned so that a call can stand inside an
// argument list.
std::filesystem::path writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// The value is JSON text that goes into the scene unquoted, so 4 arrives as a number and true as a
// boolean.
struct PresetState {
  const char* type;
  const char* field;
  const char* value;
};

// A preset counter or flag would change a game's result (a race won after
// one lap, an archery win after one hit, an event for a level never chosen).
TEST(AuthorTools, SceneDataCannotPresetRunTimeState) {
  for (const PresetState& c : {
           PresetState{"LapCounter", "LapIndex", "4"},
           PresetState{"Archery", "hitcounter", "2"},
           PresetState{"BasketBall", "misscounter", "1"},
           PresetState{"LevelSelection", "selectedLevel", "7"},
           PresetState{"LevelManager", "selectedLevel", "7"},
           PresetState{"FbAnalytics", "sdkInitialized", "true"},
           PresetState{"ChangePoseTask", "poseCount", "3"},
           PresetState{"LerpThisTransform", "fraction", "0"},
           PresetState{"Tween", "playing", "true"},
       }) {
    TestEngine e;
    // For the first case the component reads {"type": "LapCounter", "LapIndex": 4}.
    const std::string text =
        std::string(R"({"objects": [{"name": "A", "components": [{"type": ")") + c.type + "\", \"" +
        c.field + "\": " + c.value + "}]}]}";
    const auto problems = engine::SceneLoader::validateText(*e, text, "Preset.json");
    // Other problems may be reported for the same object, such as a required field that this short
    // scene leaves out. One match in file, object path, field and message is enough.
    bool named = false;
    for (const auto& p : problems)
      named |= p.file == "Preset.json" && p.objectPath == "A" &&
               p.field == std::string(c.type) + "." + c.field &&
               p.message.find("run-time state") != std::string::npos;
    EXPECT_TRUE(named) << c.type << "." << c.field;
    // Validation only reports. Loading the same text must refuse it as well, or a scene that
    // nobody validated could still carry the preset.
    EXPECT_THROW(e->loadSceneFromText("Preset", text), engine::SceneLoadError) << c.type;
  }
}

TEST(AuthorTools, ShippedScenesValidateClean) {
  const auto r = runOrv({"validate", std::string(ORV_SOURCE_DATA_DIR) + "/scenes"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // An exit code of 0 is not enough: the output must be empty too, so that a remark about a
  // shipped scene also fails the test.
  EXPECT_EQ(r.out, "");
}

// The content folder (store links, ads) is the scenes folder's parent, however
// the folder is written.
TEST(AuthorTools, ScenesFolderWithATrailingSlashFindsTheBuildSettings) {
  // In std::filesystem the parent of "data/scenes/" is "data/scenes", not "data". Taking the
  // parent of the path as written would therefore look for the build settings in the wrong folder.
  for (const std::string& scenes : {kData + "/scenes", kData + "/scenes/"}) {
    TempDir dir;
    // Ten frames at 60 per second last about 0.167 s, so the call at 0.1 s falls within the run.
    const auto script = writeFile(dir.path() / "rate.txt", "0.1 call MainMenu RateUs\n");
    const auto state = dir.path() / "state.json";
    const auto r = runOrv({"run", "--scenes", scenes, "--scene", "MainMenu", "--frames", "10",
                           "--data-dir", (dir.path() / "d").string(), "--input", script.string(),
                           "--state", state.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("build settings"), std::string::npos) << scenes << ": " << r.err;
    const Json s = Json::parse(readFile(state));
    // Exactly one request is expected, with the store address in it. This shows that the settings
    // were found and used, beyond the lack of a complaint on the error output.
    ASSERT_EQ(s["systems"]["urls"]["requests"].size(), 1u) << s["systems"].dump();
    EXPECT_EQ(s["systems"]["urls"]["requests"][0]["url"], "market://details?id=com.orvstudio.orv");
  }
}

// ---- runs that check themselves ---------------------------------------------------

const std::string kYard = std::string(ORV_FIXTURES_DIR) + "/app/scenes";

// The temporary folder lives as long as this object, so a test can read the files of a run after
// it has ended. Repeated runs share the folder and its data directory, and each one replaces the
// script.
struct YardRun {
  TempDir dir;
  testing_support::OrvResult operator()(const std::string& script,
                                        std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"run",
                                     "--scenes",
                                     kYard,
                                     "--scene",
                                     "Yard",
                                     "--data-dir",
                                     (dir.path() / "d").string(),
                                     "--input",
                                     writeFile(dir.path() / "s.txt", script).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runOrv(args);
  }
};

TEST(AuthorTools, LogTimesStampEveryLineWithFrameAndGameTime) {
  // An entry at 0 s runs in frame 1, hence the stamp of 0.017 s on the first line. The closing
  // line shows both clocks: 61 frames are 61/60 = 1.017 s of real time, while game time is 0.5 s
  // plus 31 frames of 1/120 s, which gives 0.758 s.
  YardRun run;
  const auto r =
      run("0 log first\n0.5 timescale 0.5\n1 log second\n", {"--frames", "61", "--log-times"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Frame 60 is the first at 1 s of real time; game time ran at half speed
  // for the last 30 frames.
  EXPECT_EQ(r.out,
            "[1 0.017s] first\n[60 0.750s] second\n[61 0.758s] run: 61 frames, 1.017 s of real "
            "time\n");
  // Without the option the lines carry no stamp at all.
  EXPECT_EQ(run("0 log plain\n", {"--frames", "1"}).out,
            "plain\nrun: 1 frames, 0.017 s of real time\n");
}

TEST(AuthorTools, StateAtWritesTheStateAtThoseMomentsToo) {
  // The later moment is passed first, so the options need not be in order of time. At 60 frames
  // per second 0.25 s is frame 15 and 1.5 s is frame 90, one on each side of the move at 0.5 s.
  YardRun run;
  const auto early = run.dir.path() / "early.json", late = run.dir.path() / "late.json";
  const auto r = run("0.5 put Player 1 2 3\n",
                     {"--seconds", "2", "--state-at", "1.5:" + late.string(), "--state-at",
                      "0.25:" + early.string(), "--state", (run.dir.path() / "end.json").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const Json a = Json::parse(readFile(early)), b = Json::parse(readFile(late));
  EXPECT_EQ(a["time"]["frame"], 15);
  EXPECT_EQ(b["time"]["frame"], 90);
  EXPECT_EQ(a["scenes"][0]["objects"][0]["position"], Json::parse("[0, 0, -5]"));
  EXPECT_EQ(b["scenes"][0]["objects"][0]["position"], Json::parse("[1, 2, 3]"));
  // A value without a moment and a path is a usage error with exit code 2, distinct from the 1 of
  // a failed expectation.
  EXPECT_EQ(run("", {"--state-at", "soon"}).code, 2);
}

TEST(AuthorTools, AWalkthroughThatChecksItselfFailsWithExitOneAndADiff) {
  YardRun run;
  const std::string script =
      "0.5 put Player 1 2 3\n1 expect Player position [1,2,3]\n1 expect log \"yard\"\n"
      "0.1 log \"yard: start\"\n2 expect Gate/Lamp activeSelf false\n3 log never\n";
  const auto r = run(script, {"--seconds", "4"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("expect failed: " + (run.dir.path() / "s.txt").string() +
                       ":5: Gate/Lamp activeSelf: expected false, got true"),
            std::string::npos)
      << r.err;
  // The run was given 4 s, but the failure at 2 s ends it, so the entry at 3 s must leave no
  // trace.
  EXPECT_EQ(r.out.find("never"), std::string::npos);
  EXPECT_EQ(run("1 expect Player tag \"Player\"\n", {"--seconds", "2"}).code, 0);
}

// Ads (with their service thread), analytics, the menus and a level: the same
// seed and input give the same log and analytics, byte for byte.
TEST(AuthorTools, TheSameSeedAndInputGiveTheSameLogAndAnalytics) {
  // Each run has a data folder of its own. With a shared one the second run would start from what
  // the first had saved, and its analytics would land in the same file.
  TempDir dir;
  std::vector<testing_support::OrvResult> runs;
  for (const char* name : {"one", "two"})
    runs.push_back(
        runOrv({"run", "--scenes", kData + "/scenes", "--scene", "Splash", "--seconds", "18",
                "--seed", "7", "--log-times", "--input", kData + "/input/ads_rewarded_skip.txt",
                "--data-dir", (dir.path() / name).string()}));
  ASSERT_EQ(runs[0].code, 0) << runs[0].err;
  EXPECT_EQ(runs[0].out, runs[1].out);
  EXPECT_EQ(runs[0].err, runs[1].err);
  // Two runs that both stopped early would be equal too. The reward in the log and the completed
  // level in the analytics prove that the run got as far as the parts worth comparing.
  EXPECT_NE(runs[0].out.find("Giving Reward"), std::string::npos) << runs[0].out;
  const std::string analytics = readFile(dir.path() / "one" / "analytics.jsonl");
  EXPECT_NE(analytics.find("Level_completed_mode_1_"), std::string::npos) << analytics;
  EXPECT_EQ(analytics, readFile(dir.path() / "two" / "analytics.jsonl"));
}

TEST(AuthorTools, RunHelpListsTheInputVerbs) {
  const auto r = runOrv({"run", "--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* verb : {"  call PATH OP [ARG...]", "  set PATH:Type FIELD VALUE", "  expect ",
                           "  ad watch|close_early|fail_to_show", "  press", "  touch", "  quit"})
    EXPECT_NE(r.out.find(verb), std::string::npos) << verb;
}

// ---- the type catalogue and the scene schema ------------------------------------

std::vector<std::filesystem::path> jsonFilesBelow(const std::filesystem::path& dir) {
  // The directory iterator gives no fixed order, so the list is sorted to have the files checked,
  // and failures reported, in the same order everywhere.
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A wrong exit code is recorded but doesn't stop the test. Output that is not JSON then throws
// from the parser, which ends it.
Json orvJson(const std::vector<std::string>& args) {
  const auto r = runOrv(args);
  EXPECT_EQ(r.code, 0) << r.err;
  return Json::parse(r.out);
}

// Every scene file and part of the game, read from the tree as it is now.
TEST(AuthorTools, TheSchemaAcceptsEveryShippedSceneFile) {
  const Json schema = orvJson({"schema"});
  const auto files = jsonFilesBelow(kData + "/scenes");
  // A wrong or empty folder would let the loop pass without checking anything, so a minimum number
  // of files is required.
  ASSERT_GT(files.size(), 5u);
  for (const auto& file : files) {
    // The JSON parser refuses comments by default, so they are taken out first. An empty string
    // from the schema check means that the file was accepted.
    const Json scene = Json::parse(testing_support::withoutComments(readFile(file)));
    EXPECT_EQ(testing_support::schemaProblem(schema, scene), "") << file;
  }
}

// The broken fixtures are refused by the schema and by `orv validate` alike.
TEST(AuthorTools, TheSchemaRefusesWhatValidateRefuses) {
  const Json schema = orvJson({"schema"});
  auto files = jsonFilesBelow(std::string(ORV_FIXTURES_DIR) + "/schema_broken");
  // This fixture lies outside the folder of broken ones, among the scenes of the app fixtures, so
  // it has to be added by name.
  files.push_back(std::string(ORV_FIXTURES_DIR) + "/app/scenes/Mistakes.json");
  ASSERT_GT(files.size(), 5u);
  for (const auto& file : files) {
    const Json scene = Json::parse(testing_support::withoutComments(readFile(file)));
    // Any problem will do here. The two checkers needn't word it alike, but neither may accept a
    // file that the other refuses.
    EXPECT_NE(testing_support::schemaProblem(schema, scene), "") << file;
    EXPECT_EQ(runOrv({"validate", file.string()}).code, 1) << file;
  }
}

// The catalogue lists every registered type with what scene data may set.
TEST(AuthorTools, TypesListFieldsOperationsEventsAndState) {
  const Json types = orvJson({"types", "--json"})["types"];
  // ADD_FAILURE is used because the ASSERT macros return without a value, which a function with a
  // result can't do. The empty value only completes the return; the failure is already recorded.
  auto find = [&](const std::string& name) {
    for (auto& t : types)
      if (t["name"] == name) return t;
    ADD_FAILURE() << "no type " << name;
    return Json();
  };
  const Json lap = find("LapCounter");
  auto field = [&](const Json& type, const std::string& name) {
    for (auto& f : type["fields"])
      if (f["name"] == name) return f;
    ADD_FAILURE() << "no field " << name;
    return Json();
  };
  EXPECT_EQ(field(lap, "counter")["value"],
            Json::parse(R"({"kind": "reference", "to": "WorldText"})"));
  EXPECT_FALSE(field(lap, "counter")["required"].get<bool>());
  // The counterpart to the optional counter above: a reference that scene data must set, and the
  // catalogue has to tell the two apart.
  const Json director = field(find("TimelineController"), "Director");
  EXPECT_TRUE(director["required"].get<bool>());
  EXPECT_EQ(director["value"]["to"], "TimelineDirector");
  // The same field that the preset test sees refused. The catalogue marks it as state, so an
  // author can learn from it which fields are not to be set.
  EXPECT_TRUE(field(lap, "LapIndex")["state"].get<bool>());
  EXPECT_EQ(field(lap, "LapIndex")["default"], 0);
  EXPECT_EQ(lap["events"], Json::parse(R"(["OnWin", "OnLose"])"));
  bool lapComplete = false;
  // The whole entry is compared, so an operation of the right name with other arguments doesn't
  // count.
  for (auto& o : lap["operations"])
    lapComplete |= o == Json::parse(R"({"name": "LapComplete", "args": ["text"]})");
  EXPECT_TRUE(lapComplete) << lap["operations"].dump();
  EXPECT_EQ(field(find("LerpThisTransform"), "speed")["default"], 0.5);

  const auto text = runOrv({"types"});
  // The search text spans a line break, so the field must come directly below its type's name and
  // not merely somewhere in the list.
  EXPECT_NE(text.out.find(
                "TimelineController\n  field Director: reference to TimelineDirector (required)"),
            std::string::npos)
      << text.out.substr(0, 2000);
  EXPECT_NE(text.out.find("  field LapIndex: integer (run-time state, read-only), default 0"),
            std::string::npos);
}

}  // namespace
