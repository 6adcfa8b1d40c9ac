/*
 * Runs the orv program as a separate process and judges it from outside, by exit code, printed
 * text and the JSON state file it leaves. A table of command lines covers the exit codes, with
 * placeholders swapped for real paths just before each launch. The run tests go through a helper
 * that points the data folder and the state file into a temporary folder, so runs share nothing
 * but the read-only fixture scenes. Scripts and stored settings have to be on disk before the
 * launch, and the state is read once the process has ended.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/OrvProcess.h"
#include "support/TestEngine.h"

using testing_support::OrvProcess;
using testing_support::OrvResult;
using testing_support::runOrv;
using testing_support::TempDir;
using Json = nlohmann::json;

namespace {

using testing_support::readFile;

const std::string kFixtures = std::string(ORV_FIXTURES_DIR) + "/app";
const std::string kScenes = kFixtures + "/scenes";

// The stream is a temporary, so it is flushed and closed at the end of this statement and a
// process started next sees the whole text. It doesn't create folders: the parent must exist,
// which is why the settings tests call create_directories first.
void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Splits on newlines and drops them. A final newline adds no empty entry, so "a\nb\n" gives two
// lines and empty text gives none.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A headless run of a fixture scene in a fresh data folder.
struct HeadlessRun {
  TempDir dir;
  std::filesystem::path state() const { return dir.path() / "state.json"; }
  std::filesystem::path data() const { return dir.path() / "data"; }
  // The file name is fixed, so a second call on the same run overwrites the first script. Tests
  // that loop over cases make a new HeadlessRun for each.
  std::filesystem::path script(const std::string& text) const {
    auto p = dir.path() / "script.txt";
    writeFile(p, text);
    return p;
  }
  // The extra options follow the fixed ones. No length is set here, so a test that passes neither
  // --seconds nor --frames gets the program's default of 600 frames unless its script quits
  // earlier.
  OrvResult operator()(std::vector<std::string> extra, const std::string& scene = "Yard") const {
    std::vector<std::string> args = {"run",           "--scenes", kScenes,
                                     "--scene",       scene,      "--data-dir",
                                     data().string(), "--state",  state().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runOrv(args);
  }
  // Reads and parses the file again on each call. Json::parse throws when the text isn't JSON, and
  // GoogleTest reports that as a failure of the calling test.
  Json stateJson() const { return Json::parse(readFile(state())); }
};

// ---- exit codes ---------------------------------------------------------------

struct ExitCase {
  const char* name;
  std::vector<std::string> args;  // "{scenes}", "{fixtures}" and "{data}" are replaced
  int code;
  // A plain substring, so a row pins only the telling part of a message and not its full wording.
  const char* says;  // found in stdout or stderr
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExitCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << c.name;
}

class OrvExitCode : public ::testing::TestWithParam<ExitCase> {};

TEST_P(OrvExitCode, MatchesTheOutcome) {
  TempDir dir;
  std::vector<std::string> args;
  // Taken by value because the parameter is const and the placeholders are replaced in place.
  for (std::string a : GetParam().args) {
    // Each placeholder is replaced once per argument, at its first occurrence. It may be part of a
    // longer path: "{scenes}/../input" becomes the scenes folder followed by "/../input".
    for (auto [key, value] : {std::pair<std::string, std::string>{"{scenes}", kScenes},
                              {"{fixtures}", kFixtures},
                              {"{data}", (dir.path() / "data").string()}})
      if (auto at = a.find(key); at != std::string::npos) a.replace(at, key.size(), value);
    args.push_back(a);
  }
  const OrvResult r = runOrv(args);
  EXPECT_EQ(r.code, GetParam().code) << r.out << r.err;
  // Both streams are searched as one text, so a row needn't say whether its message goes to stdout
  // or stderr.
  EXPECT_NE((r.out + r.err).find(GetParam().says), std::string::npos) << r.out << r.err;
}

// A macro because it has to expand to several comma-separated elements inside a braced list, which
// a constant can't do. It is undefined again right after the table.
#define RUN "run", "--scenes", "{scenes}", "--data-dir", "{data}"
// Code 1 stands for a scene or script that was refused, 2 for a command line that can't be used,
// including paths that don't exist. Lengths round up to whole frames: 1 s at a step of 0.3 needs 4
// frames, as 3 reach only 0.9 s. 18446744073709551615 is the largest 64-bit unsigned value, so it
// parses and must still be refused, while the longer number after it doesn't fit 64 bits at all.
// Row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    App, OrvExitCode,
    ::testing::Values(
        ExitCase{"RunsAScene", {RUN, "--scene", "Yard", "--frames", "3"}, 0, "run: 3 frames"},
        ExitCase{
            "DefaultLengthIsTenSeconds", {RUN, "--scene", "Yard"}, 0, "run: 600 frames, 10.000 s"},
        ExitCase{"SecondsAtOwnStep",
                 {RUN, "--scene", "Yard", "--seconds", "1", "--dt", "0.3"},
                 0,
                 "run: 4 frames"},
        ExitCase{"MissingScene", {RUN, "--scene", "Nowhere"}, 1, "scene \"Nowhere\" not found"},
        ExitCase{"MalformedScene",
                 {RUN, "--scene", "Malformed"},
                 1,
                 "Malformed.json: -: -: malformed JSON at line 4"},
        ExitCase{"RefusedScene",
                 {RUN, "--scene", "Mistakes"},
                 1,
                 "Mistakes.json: Hero: active: expected a boolean"},
        ExitCase{
            "SceneNameWithPath", {RUN, "--scene", "../scenes/Yard"}, 1, "not a plain scene name"},
        ExitCase{"BadInputScript",
                 {RUN, "--scene", "Yard", "--input", "{fixtures}/input/bad.txt"},
                 1,
                 "bad.txt:2: unknown verb \"xyzzy\""},
        ExitCase{"MissingInputScript",
                 {RUN, "--scene", "Yard", "--input", "{fixtures}/input/none.txt"},
                 2,
                 "--input"},
        ExitCase{"NoScene", {RUN, "--frames", "1"}, 2, "--scene is required"},
        ExitCase{"UnknownOption", {RUN, "--scene", "Yard", "--fast"}, 2, "--fast"},
        ExitCase{"SecondsAndFrames",
                 {RUN, "--scene", "Yard", "--seconds", "1", "--frames", "2"},
                 2,
                 "excludes"},
        ExitCase{"ZeroStep", {RUN, "--scene", "Yard", "--dt", "0"}, 2, "--dt"},
        ExitCase{"NegativeSeconds", {RUN, "--scene", "Yard", "--seconds", "-1"}, 2, "--seconds"},
        ExitCase{"NotANumber", {RUN, "--scene", "Yard", "--frames", "many"}, 2, "--frames"},
        ExitCase{"NegativeFrames", {RUN, "--scene", "Yard", "--frames", "-1"}, 2, "--frames"},
        ExitCase{"MaxFrames",
                 {RUN, "--scene", "Yard", "--frames", "18446744073709551615"},
                 2,
                 "--frames"},
        ExitCase{"TooManyFrames",
                 {RUN, "--scene", "Yard", "--frames", "100000000000000000000000"},
                 2,
                 "--frames"},
        ExitCase{"ValidateEmptyFolder",
                 {"validate", "{scenes}/../input"},
                 2,
                 "is a folder with no scene files"},
        ExitCase{"NoSuchScenesFolder",
                 {"run", "--scenes", "/no/such/dir", "--scene", "Yard"},
                 2,
                 "--scenes"},
        ExitCase{"NoCommand", {}, 2, "subcommand"},
        ExitCase{"UnknownCommand", {"fly"}, 2, "unknown command \"fly\""},
        ExitCase{
            "ValidateClean", {"validate", "{scenes}/Yard.json"}, 0, "1 scene file, no problems"},
        ExitCase{"ValidateBroken",
                 {"validate", "{scenes}/Mistakes.json"},
                 1,
                 "4 problems in 1 of 1 scene files"},
        ExitCase{"ValidateNoSuchPath",
                 {"validate", "{scenes}/Yard.json", "/no/such.json"},
                 2,
                 "no such file or directory: /no/such.json"},
        ExitCase{"Help", {"--help"}, 0, "validate"},
        ExitCase{"RunHelp", {"run", "--help"}, 0, "--input"},
        ExitCase{"PlayHelp", {"play", "--help"}, 0, "--width"},
        ExitCase{"ValidateHelp", {"validate", "--help"}, 0, "paths"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef RUN

TEST(App, PlayWithoutAWindowFrontEndIsRefused) {
  TempDir dir;
  const OrvResult r = runOrv(
      {"play", "--scenes", kScenes, "--scene", "Nowhere", "--data-dir", dir.path().string()});
  // Which kind of build is under test is read from its own message, so the test holds with and
  // without a window front end.
  if (r.err.find("no window front end") != std::string::npos)
    EXPECT_EQ(r.code, 2);
  else
    EXPECT_EQ(r.code, 1) << r.out
                         << r.err;  // a front end refuses the missing scene before opening a window
}

// ---- validate -------------------------------------------------------------------

TEST(AppValidate, OneLinePerProblemNamingFileObjectAndField) {
  const OrvResult r = runOrv({"validate", kScenes});
  EXPECT_EQ(r.code, 1);
  const std::string mistakes = kScenes + "/Mistakes.json";
  auto out = lines(r.out);
  // Stops the test here on empty output, because out[0] is read next.
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(
      out[0].starts_with(kScenes + "/Malformed.json: -: -: malformed JSON at line 4, column "))
      << out[0];
  // The malformed file's line was checked by its beginning only, which leaves the column open.
  // With it gone, the other four can be compared exactly, order included.
  out.erase(out.begin());
  EXPECT_EQ(out, (std::vector<std::string>{
                     mistakes + ": Hero: active: expected a boolean",
                     mistakes + ": Gate/Lamp: NoSuchThing: unknown component type \"NoSuchThing\"",
                     mistakes + ": Gate/Sign: colour: unknown key",
                     mistakes + ": Eye: CameraBrain.defaultBlend.stile: unknown field",
                 }))
      << r.out;
  // Five is the malformed file's one problem plus the four of Mistakes.json. The third file,
  // Yard.json, has none.
  EXPECT_NE(r.err.find("5 problems in 2 of 3 scene files"), std::string::npos) << r.err;
}

// ---- the run ----------------------------------------------------------------------

TEST(AppRun, ScriptAndStateFile) {
  HeadlessRun run;
  const OrvResult r = run({"--seconds", "3", "--input", kFixtures + "/input/yard.txt"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // Script markers in order, the miss as a warning with its line.
  const auto out = lines(r.out);
  // The whole of stdout is compared, so one extra line fails the test. 180 frames are 3 s at 60
  // frames a second.
  EXPECT_EQ(out, (std::vector<std::string>{"yard: start", "yard: end",
                                           "run: 180 frames, 3.000 s of real time"}))
      << r.out;
  // A call to a missing object is only a warning: the exit code above is still 0.
  EXPECT_NE(r.err.find("warning: input: line 7: call: no object \"Nowhere\""), std::string::npos)
      << r.err;

  const Json s = run.stateJson();
  EXPECT_EQ(s["time"]["frame"], 180);
  // The tolerance used for game time below leaves room for the speed change to land one frame off,
  // which shifts the total by 1/60 × 0.5, about 0.008 s.
  EXPECT_DOUBLE_EQ(s["time"]["timeScale"].get<double>(), 0.5);
  // Game time: 1.5 s at full speed, then 1.5 s at half speed.
  EXPECT_NEAR(s["time"]["time"].get<double>(), 2.25, 0.01);
  // Sizes are asserted before indexing because nlohmann's const operator[] doesn't check an array
  // index.
  ASSERT_EQ(s["scenes"].size(), 1u);
  EXPECT_EQ(s["scenes"][0]["name"], "Yard");
  const Json& objects = s["scenes"][0]["objects"];
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["name"], "Player");
  EXPECT_EQ(objects[0]["tag"], "Player");
  // JSON integers and floats compare by value, so [1, 2, 3] matches 1.0, 2.0, 3.0, but with no
  // tolerance for rounding.
  EXPECT_EQ(objects[0]["position"], Json::parse("[1, 2, 3]"));
  const Json& lamp = objects[1]["children"][0];
  EXPECT_EQ(lamp["path"], "Gate/Lamp");
  EXPECT_EQ(lamp["activeSelf"], false);
  EXPECT_EQ(lamp["position"], Json::parse("[2, 3, 0]"));
  EXPECT_EQ(objects[1]["rotation"], Json::parse("[0, 90, 0]"));
  EXPECT_EQ(objects[2]["activeSelf"], true);
  EXPECT_EQ(s["systems"]["input"]["applied"], 7);
  EXPECT_TRUE(s["settings"].is_object());
}

struct FrameCase {
  // Options that set the run's length and, in two cases, its step.
  std::vector<std::string> length;
  bool moved;
};

TEST(AppRun, PutAppliesOnTheFrameThatReachesItsTime) {
  // The cases sit on both sides of 0.5 s. At 60 frames a second, 29 frames reach 0.483 s and 30
  // reach 0.5 s; at a step of 0.25, one frame reaches 0.25 s and two reach 0.5 s. Reaching the
  // time exactly is enough.
  for (const FrameCase& c :
       {FrameCase{{"--frames", "29"}, false}, FrameCase{{"--frames", "30"}, true},
        FrameCase{{"--dt", "0.25", "--frames", "1"}, false},
        FrameCase{{"--dt", "0.25", "--frames", "2"}, true}}) {
    HeadlessRun run;
    auto args = c.length;
    args.insert(args.end(),
                {std::string("--input"), run.script("0.5 put Player 1 2 3\n").string()});
    const OrvResult r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(run.stateJson()["scenes"][0]["objects"][0]["position"],
              Json::parse(c.moved ? "[1, 2, 3]" : "[0, 0, -5]"))
        << ::testing::PrintToString(c.length);
  }
}

TEST(AppRun, QuitEndsTheRunAtItsFrame) {
  HeadlessRun run;
  // 0.1 s is frame 6 at 60 frames a second, and that frame still counts. The log at 5 s lies
  // within the default 10 s, so its absence shows that quit ended the run.
  const OrvResult r = run({"--input", run.script("0.1 quit\n5 log never\n").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("run: 6 frames"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("never"), std::string::npos);
  EXPECT_EQ(run.stateJson()["time"]["frame"], 6);
}

TEST(AppRun, StoredSettingsShowInTheStateAndStayOnDisk) {
  HeadlessRun run;
  std::filesystem::create_directories(run.data());
  writeFile(run.data() / "settings.json", R"({"SelectedLevel": 3, "UnlockedLevels": 5})");
  const OrvResult r = run({"--frames", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(run.stateJson()["settings"],
            Json::parse(R"({"SelectedLevel": 3, "UnlockedLevels": 5})"));
  // Read back from disk after the run, so settings that were loaded but then lost or rewritten
  // differently are noticed.
  EXPECT_EQ(Json::parse(readFile(run.data() / "settings.json")), run.stateJson()["settings"]);
}

TEST(AppRun, CorruptSettingsAreKeptAsideAndTheRunGoesOn) {
  HeadlessRun run;
  std::filesystem::create_directories(run.data());
  // Cut off before the closing brace, so it can't be parsed.
  writeFile(run.data() / "settings.json", "{\"SelectedLevel\": 3,");
  const OrvResult r = run({"--frames", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("starting from defaults"), std::string::npos) << r.err;
  EXPECT_TRUE(run.stateJson()["settings"].empty());
  bool keptAside = false;
  // The end of the kept file's name isn't fixed, so the folder is searched by prefix. The content
  // must match too: a renamed but emptied file would not count.
  for (auto& entry : std::filesystem::directory_iterator(run.data()))
    keptAside |= entry.path().filename().string().starts_with("settings.json.corrupt-") &&
                 readFile(entry.path()) == "{\"SelectedLevel\": 3,";
  EXPECT_TRUE(keptAside);
}

TEST(AppRun, StateFileThatCannotBeWrittenFailsTheRun) {
  HeadlessRun run;
  // A regular file stands where the state's parent folder would have to be, so the write fails
  // whatever the user's permissions are.
  writeFile(run.dir.path() / "file", "x");
  const OrvResult r =
      runOrv({"run", "--scenes", kScenes, "--scene", "Yard", "--frames", "1", "--data-dir",
              run.data().string(), "--state", (run.dir.path() / "file" / "state.json").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("state not written"), std::string::npos) << r.err;
}

TEST(AppRun, TermSignalStopsTheLoopAndStillWritesTheState) {
  HeadlessRun run;
  // Started without waiting for its end, unlike runOrv, so that a signal can be sent meanwhile.
  // The length is far beyond what the test waits for, which leaves the signal to end the run.
  OrvProcess orv({"run", "--scenes", kScenes, "--scene", "Yard", "--seconds", "1000000",
                  "--data-dir", run.data().string(), "--state", run.state().string(), "--input",
                  run.script("0 log started\n").string()});
  // The script logs this at time 0, so seeing it proves the loop is under way. A SIGTERM sent too
  // early could meet its default action and kill the process before any state is written.
  ASSERT_TRUE(orv.waitForOutput("started", std::chrono::seconds(30)));
  orv.signal(SIGTERM);
  const OrvResult r = orv.finish();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("run: stopped by a signal"), std::string::npos) << r.out;
  EXPECT_GT(run.stateJson()["time"]["frame"].get<int>(), 0);
}

}  // namespace
