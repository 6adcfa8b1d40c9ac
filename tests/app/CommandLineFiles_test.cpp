// What `orv` makes of the files and numbers on its command line, and of
// writes that fail: output that cannot be written, a save that is lost, a
// FIFO no one reads, a seed or a time that means something else.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/InputScript.h"
#include "engine/input/InputRecorder.h"
#include "support/OrvProcess.h"
#include "support/TestEngine.h"

using testing_support::readFile;
using testing_support::runOrv;
using testing_support::runOrvInto;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kData = ORV_SOURCE_DATA_DIR;
const std::string kYard = std::string(ORV_FIXTURES_DIR) + "/app/scenes";

fs::path writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// A full disk under standard output fails every command that prints.
TEST(WritesThatFail, OutputThatCannotBeWrittenIsExitOne) {
  TempDir dir;
  const fs::path err = dir.path() / "err.txt";
  struct Case {
    std::vector<std::string> args;
    int code;  // with somewhere to write
  };
  for (const Case& c : {
           Case{{"schema"}, 0},
           Case{{"types"}, 0},
           Case{{"types", "--json"}, 0},
           // Problems are its output (and exit 1 of their own).
           Case{{"validate", kYard}, 1},
           Case{{"run", "--scenes", kYard, "--scene", "Yard", "--seconds", "1", "--data-dir",
                 (dir.path() / "d").string()},
                0},
       }) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    EXPECT_EQ(runOrvInto(c.args, "/dev/null", err), c.code) << readFile(err);
    EXPECT_EQ(readFile(err).find("standard output"), std::string::npos) << readFile(err);
    EXPECT_EQ(runOrvInto(c.args, "/dev/full", err), 1);
    EXPECT_NE(readFile(err).find("orv: standard output could not be written"), std::string::npos)
        << readFile(err);
  }
}

// Progress that could not be saved fails `orv run`, whatever stood in the
// way; the log says why.
TEST(WritesThatFail, ARunWhoseProgressCouldNotBeSavedIsExitOne) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& data);
  };
  for (const Case& c : {
           Case{"SettingsIsAFolder",
                [](const fs::path& d) { fs::create_directories(d / "settings.json"); }},
           Case{"SettingsLinksElsewhere",
                [](const fs::path& d) {
                  fs::create_directories(d);
                  writeFile(d.parent_path() / "elsewhere.json", "{}");
                  fs::create_symlink(d.parent_path() / "elsewhere.json", d / "settings.json");
                }},
           Case{"DataFolderIsAFile", [](const fs::path& d) { writeFile(d, "not a folder"); }},
       }) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path data = dir.path() / "data";
    c.spoil(data);
    // Through the menus to level 0: the level selection saves.
    const auto r = runOrv({"run", "--scene", "Splash", "--scenes", kData + "/scenes", "--input",
                           kData + "/input/menus_to_gameplay.txt", "--seconds", "12", "--data-dir",
                           data.string()});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("settings: could not write"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the progress of this run is lost"), std::string::npos) << r.err;
  }
}

// A seed is decimal digits in range; anything else is refused, not wrapped,
// saturated or read in another base.
TEST(CommandLineNumbers, SeedsAreDecimalAndInRange) {
  TempDir dir;
  auto run = [&](const std::string& seed) {
    return runOrv({"run", "--scenes", kYard, "--scene", "Yard", "--frames", "1", "--seed", seed,
                   "--data-dir", (dir.path() / "d").string(), "--state",
                   (dir.path() / "s.json").string()});
  };
  for (const char* bad :
       {"-1", "18446744073709551616", "99999999999999999999999", "0x10", "+5", "1e3", "7x"}) {
    SCOPED_TRACE(bad);
    const auto r = run(bad);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--seed: must be decimal digits from 0 to 18446744073709551615"),
              std::string::npos)
        << r.err;
  }
  for (const char* good : {"0", "017", "18446744073709551615"}) {
    SCOPED_TRACE(good);
    EXPECT_EQ(run(good).code, 0) << run(good).err;
  }
}

// --state-at: decimal seconds, and a time the run never reaches is an error
// that names it; the states it did reach are still written.
TEST(CommandLineNumbers, StateAtTimesAreDecimalAndMustBeReached) {
  TempDir dir;
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"run",     "--scenes",   kYard,
                                     "--scene", "Yard",       "--seconds",
                                     "2",       "--data-dir", (dir.path() / "d").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runOrv(args);
  };
  const std::string early = (dir.path() / "early.json").string();
  const std::string late = (dir.path() / "late.json").string();
  for (const char* bad : {"0x1:", "1e0:", "inf:", "-1:", ".:", "1.2.3:", "1000001:"}) {
    SCOPED_TRACE(bad);
    const auto r = run({"--state-at", bad + early});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("T decimal seconds"), std::string::npos) << r.err;
  }
  const auto past = run({"--state-at", "1.5:" + early, "--state-at", "2.5:" + late});
  EXPECT_EQ(past.code, 1);
  EXPECT_NE(past.err.find("--state-at 2.5:" + late + " is past the end of the run (2.000 s)"),
            std::string::npos)
      << past.err;
  EXPECT_TRUE(fs::exists(early));
  EXPECT_FALSE(fs::exists(late));
  EXPECT_EQ(run({"--state-at", "2:" + late, "--state-at", ".5:" + early}).code, 0);
}

// A state dump named on the command line goes through a device, a FIFO that
// is read and a link; a FIFO no one reads is an error at once, not a hang.
TEST(CommandLineOutputs, StateFilesAreWrittenThroughOrRefused) {
  TempDir dir;
  const fs::path deaf = dir.path() / "deaf", target = dir.path() / "real.json";
  ASSERT_EQ(::mkfifo(deaf.c_str(), 0644), 0);
  fs::create_symlink(target, dir.path() / "link.json");
  struct Case {
    std::string file;
    int code;
    const char* says;
  };
  for (const Case& c : {Case{"/dev/null", 0, ""}, Case{(dir.path() / "link.json").string(), 0, ""},
                        Case{deaf.string(), 1, "a FIFO that no process reads"},
                        Case{dir.path().string(), 1, "is a directory"}}) {
    SCOPED_TRACE(c.file);
    const auto r = runOrv({"run", "--scenes", kYard, "--scene", "Yard", "--frames", "2",
                           "--data-dir", (dir.path() / "d").string(), "--state", c.file});
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.json"));
  EXPECT_EQ(nlohmann::json::parse(readFile(target))["time"]["frame"], 2);
}

// A recording is on disk line by line while the session runs: a session that
// dies leaves everything it recorded.
TEST(Recording, EveryLineIsOnDiskAsSoonAsItIsRecorded) {
  TempDir dir;
  testing_support::TestEngine e({}, dir.path());
  auto& recorder = e->system<engine::InputRecorder>();
  const fs::path file = dir.path() / "rec.txt";
  std::string error;
  ASSERT_TRUE(recorder.writeAsItGoes(file, "a session", error)) << error;
  EXPECT_EQ(readFile(file), "# a session\n");
  recorder.queue("keys forward");
  e.frame();
  recorder.queue("keys none");
  e.frames(2);
  const std::string before = readFile(file);
  EXPECT_EQ(before, "# a session\n0.016666 keys forward\n0.033333 keys none\n");
  ASSERT_TRUE(recorder.finishFile(error)) << error;
  const std::string after = readFile(file);
  EXPECT_TRUE(after.starts_with(before) && after.ends_with(" quit\n")) << after;
  EXPECT_EQ(after, recorder.script("a session"));
  // The replay takes it whole.
  EXPECT_EQ(engine::InputScript::load(file).entries().size(), 3u);

  // A FIFO that no one reads is refused at once.
  const fs::path deaf = dir.path() / "deaf";
  ASSERT_EQ(::mkfifo(deaf.c_str(), 0644), 0);
  EXPECT_FALSE(recorder.writeAsItGoes(deaf, "", error));
  EXPECT_NE(error.find("a FIFO that no process reads"), std::string::npos) << error;
}

}  // namespace
