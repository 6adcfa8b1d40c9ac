#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "support/TestEngine.h"

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::TestEngine;
namespace fs = std::filesystem;

namespace {

size_t filesStartingWith(const fs::path& dir, const std::string& prefix) {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

// A data folder whose settings.json the test writes by hand, and a quiet log
// that keeps what the store says about it.
struct StoredFile {
  TempDir dir;
  fs::path file = dir.path() / "settings.json";
  engine::Log log;

  StoredFile() {
    log.setConsole(false);
    log.startCapture();
  }
  void write(const std::string& content) const { std::ofstream(file) << content; }
  // The contents of the copies set aside, sorted.
  std::vector<std::string> keptCopies() const {
    std::vector<std::string> kept;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("settings.json.corrupt-", 0) == 0)
        kept.push_back(readFile(e.path()));
    std::sort(kept.begin(), kept.end());
    return kept;
  }
};

TEST(EngineSettings, DefaultsSetHasAndPersistAcrossRuns) {
  TempDir dir;
  engine::Log log;
  log.setConsole(false);
  {
    engine::Settings s(dir.path() / "settings.json", log);
    EXPECT_EQ(s.get("SelectedLevel"), 0);
    EXPECT_EQ(s.get("SelectedLevel", 7), 7);
    EXPECT_FALSE(s.has("SelectedLevel"));
    s.set("SelectedLevel", 3);
    s.set("UnlockedLevels", -2147483647 - 1);
    s.set("Coins", 2147483647);
    EXPECT_TRUE(s.has("SelectedLevel"));
    ASSERT_TRUE(s.save());
  }
  engine::Settings again(dir.path() / "settings.json", log);
  EXPECT_EQ(again.get("SelectedLevel"), 3);
  EXPECT_EQ(again.get("UnlockedLevels"), -2147483647 - 1);
  EXPECT_EQ(again.get("Coins"), 2147483647);
  // Nothing but the file itself: the temporary was renamed over it.
  EXPECT_EQ(filesStartingWith(dir.path(), "settings"), 1u);
}

TEST(EngineSettings, SavedOnSceneLoadAndOnExit) {
  TempDir dir;
  {
    TestEngine e(ORV_FIXTURES_DIR, dir.path());
    e->settings().set("A", 1);
    e->loadScene("two_objects");
    EXPECT_NE(readFile(dir.path() / "settings.json").find("\"A\": 1"), std::string::npos);
    e->settings().set("B", 2);
  }  // the engine goes away as on exit
  EXPECT_NE(readFile(dir.path() / "settings.json").find("\"B\": 2"), std::string::npos);
}

struct CorruptCase {
  const char* name;
  std::string content;
};

class EngineSettingsCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(EngineSettingsCorrupt, KeptAsideReportedAndDefaultsUsed) {
  StoredFile f;
  f.write(GetParam().content);
  engine::Settings s(f.file, f.log);
  EXPECT_EQ(s.get("SelectedLevel", 5), 5);
  EXPECT_TRUE(f.log.contains("settings: ")) << ::testing::PrintToString(f.log.captured());
  EXPECT_FALSE(fs::exists(f.file));
  // The one kept copy is the original bytes, and nothing else is there.
  EXPECT_EQ(f.keptCopies(), std::vector<std::string>{GetParam().content});
  EXPECT_EQ(filesStartingWith(f.dir.path(), ""), 1u);
  // And the store still saves cleanly afterwards.
  s.set("SelectedLevel", 1);
  EXPECT_TRUE(s.save());
  EXPECT_EQ(engine::Settings(f.file, f.log).get("SelectedLevel"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineSettingsCorrupt,
    ::testing::Values(CorruptCase{"Truncated", "{\"SelectedLevel\": 3, \"Unl"},
                      CorruptCase{"NotAnObject", "[1, 2, 3]"},
                      CorruptCase{"HugeNumber", "{\"SelectedLevel\": 1e400}"},
                      CorruptCase{"Empty", ""}, CorruptCase{"Binary", "\x01\x02\xff\xfe"},
                      // Well formed, but no save is a megabyte: kept aside unread.
                      CorruptCase{"Oversized", "{\"SelectedLevel\": 3, \"Pad\": \"" +
                                                   std::string(1 << 20, 'x') + "\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with a few bad values loses those keys only; the original is kept
// aside byte for byte and the file is rewritten without them.
struct BadValueCase {
  const char* name;
  const char* content;
  const char* dropped;
};

class EngineSettingsBadValue : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(EngineSettingsBadValue, DropsOnlyThatKey) {
  StoredFile f;
  f.write(GetParam().content);
  engine::Settings s(f.file, f.log);
  EXPECT_EQ(s.get("UnlockedLevels", -7), 4);
  EXPECT_FALSE(s.has(GetParam().dropped));
  EXPECT_EQ(f.log.count(std::string("\"") + GetParam().dropped + "\""), 1u)
      << ::testing::PrintToString(f.log.captured());
  EXPECT_EQ(f.keptCopies(), std::vector<std::string>{GetParam().content});
  engine::Settings again(f.file, f.log);
  EXPECT_EQ(again.get("UnlockedLevels"), 4);
  EXPECT_FALSE(again.has(GetParam().dropped));
  EXPECT_EQ(f.keptCopies().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineSettingsBadValue,
    ::testing::Values(
        BadValueCase{"Text", R"({"SelectedLevel": "three", "UnlockedLevels": 4})", "SelectedLevel"},
        BadValueCase{"Fraction", R"({"UnlockedLevels": 4, "Coins": 2.5})", "Coins"},
        BadValueCase{"Above32Bits", R"({"UnlockedLevels": 4, "Coins": 4294967296})", "Coins"},
        BadValueCase{"Max64Bits", R"({"Coins": 18446744073709551615, "UnlockedLevels": 4})",
                     "Coins"},
        BadValueCase{"BelowInt32", R"({"Coins": -2147483649, "UnlockedLevels": 4})", "Coins"},
        BadValueCase{"AboveInt32", R"({"Coins": 2147483648, "UnlockedLevels": 4})", "Coins"},
        BadValueCase{"Nested", R"({"Coins": {"a": 1}, "UnlockedLevels": 4})", "Coins"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save of exactly the size cap (1 MiB) is read; one byte more is refused
// and kept aside.
TEST(EngineSettings, AFileOfExactlyTheCapIsRead) {
  StoredFile f;
  std::string text = R"({"SelectedLevel": 3})";
  text.resize(size_t(1) << 20, ' ');
  f.write(text);
  EXPECT_EQ(engine::Settings(f.file, f.log).get("SelectedLevel"), 3);
  EXPECT_TRUE(f.keptCopies().empty());
  f.write(text + " ");
  EXPECT_EQ(engine::Settings(f.file, f.log).get("SelectedLevel", 5), 5);
  EXPECT_EQ(f.keptCopies().size(), 1u);
}

TEST(EngineSettings, EachCorruptionKeepsItsOwnCopy) {
  StoredFile f;
  std::vector<std::string> contents = {"{bad 1", "{bad 2", "[3]", "{\"A\": \"4\"}"};
  for (auto& c : contents) {
    f.write(c);
    engine::Settings s(f.file, f.log);
  }
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(f.keptCopies(), contents);
}

TEST(EngineSettings, TornTemporaryFromACrashIsIgnored) {
  StoredFile f;
  {
    engine::Settings s(f.file, f.log);
    s.set("UnlockedLevels", 4);
    ASSERT_TRUE(s.save());
  }
  // A crash mid-save leaves a half-written temporary beside the good file.
  { std::ofstream(fs::path(f.file) += ".tmp") << "{\"UnlockedLevels\": 9"; }
  engine::Settings s(f.file, f.log);
  EXPECT_EQ(s.get("UnlockedLevels"), 4);
  s.set("UnlockedLevels", 5);
  ASSERT_TRUE(s.save());
  EXPECT_EQ(engine::Settings(f.file, f.log).get("UnlockedLevels"), 5);
}

TEST(EngineSettings, UnwritableDirectoryFailsSaveWithALogLine) {
  TempDir dir;
  const auto blocker = dir.path() / "file";
  { std::ofstream(blocker) << "x"; }
  engine::Log log;
  log.setConsole(false);
  log.startCapture();
  engine::Settings s(blocker / "settings.json", log);  // its "directory" is a file
  s.set("A", 1);
  EXPECT_FALSE(s.save());
  EXPECT_TRUE(log.contains("could not write"));
  EXPECT_TRUE(s.dirty());
}

// What every save of the two tests below writes: all keys equal, so that a
// mix of two saves or a torn file shows.
void saveGeneration(engine::Settings& s, int writer, int generation) {
  s.set("Writer", writer);
  for (int k = 0; k < 40; ++k) s.set("Level" + std::to_string(k), generation);
  ASSERT_TRUE(s.save());
}

// Empty when `text` is one whole save; else what is wrong with it.
std::string wholeSaveProblem(const std::string& text) {
  auto parsed = engine::Settings::parse(text);
  if (!parsed.error.empty()) return parsed.error + ": \"" + text + "\"";
  if (parsed.values.size() != 41) return "has " + std::to_string(parsed.values.size()) + " keys";
  for (int k = 1; k < 40; ++k)
    if (parsed.values["Level" + std::to_string(k)] != parsed.values["Level0"])
      return "mixes two saves";
  return "";
}

TEST(EngineSettingsProcesses, KilledMidSaveLeavesTheOldOrTheNewFile) {
  TempDir dir;
  const auto file = dir.path() / "settings.json";
  engine::Log log;
  log.setConsole(false);
  {
    engine::Settings s(file, log);
    saveGeneration(s, 0, 0);
  }
  std::mt19937 random(7);
  int saves = 0;
  for (int round = 0; round < 30; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      engine::Log quiet;
      quiet.setConsole(false);
      engine::Settings s(file, quiet);
      for (int g = 1;; ++g) {
        saveGeneration(s, 1, g);
        if (::write(ready[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(ready[1]);
    // Let a few saves through, then kill it somewhere inside a later one.
    const int before = 5 + static_cast<int>(random() % 10);
    char c;
    for (int i = 0; i < before && ::read(ready[0], &c, 1) == 1; ++i) ++saves;
    ::usleep(random() % 3000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(ready[0], &c, 1) == 1) ++saves;
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(wholeSaveProblem(readFile(file)), "") << "after kill " << round;
  }
  EXPECT_GE(saves, 150);
  // The next start reads it cleanly and sweeps the dead writers' temporaries.
  log.startCapture();
  engine::Settings s(file, log);
  EXPECT_EQ(log.captured().size(), 0u) << ::testing::PrintToString(log.captured());
  EXPECT_EQ(s.get("Writer"), 1);
  EXPECT_EQ(filesStartingWith(dir.path(), "settings"), 1u);
}

TEST(EngineSettingsProcesses, TwoCopiesOfTheGameNeverTearTheFile) {
  TempDir dir;
  const auto file = dir.path() / "settings.json";
  engine::Log log;
  log.setConsole(false);
  {
    engine::Settings s(file, log);
    saveGeneration(s, 0, 0);
  }
  constexpr int kSaves = 200;
  std::vector<pid_t> writers;
  for (int w = 1; w <= 2; ++w) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::Log quiet;
      quiet.setConsole(false);
      engine::Settings s(file, quiet);
      for (int g = 1; g <= kSaves; ++g) saveGeneration(s, w, g);
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    writers.push_back(child);
  }
  // Read all along while both write: always one whole save.
  int reads = 0, running = 2;
  std::vector<int> status(2, -1);
  while (running > 0) {
    const std::string problem = wholeSaveProblem(readFile(file));
    ASSERT_EQ(problem, "") << "read " << reads;
    ++reads;
    running = 0;
    for (size_t i = 0; i < writers.size(); ++i) {
      if (status[i] != -1) continue;
      int st = 0;
      if (::waitpid(writers[i], &st, WNOHANG) == writers[i])
        status[i] = st;
      else
        ++running;
    }
  }
  for (int st : status) EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  // The last save wins whole.
  auto last = engine::Settings::parse(readFile(file));
  EXPECT_EQ(wholeSaveProblem(readFile(file)), "");
  EXPECT_EQ(last.values["Level0"], kSaves);
  EXPECT_EQ(filesStartingWith(dir.path(), "settings"), 1u);
}

// The browser copies the settings to lasting storage from this listener, so
// it must see every written file whole, and nothing else.
TEST(EngineSettings, SavedListenerSeesEveryWrittenFileWholeAndNothingElse) {
  TempDir dir;
  engine::Log log;
  log.setConsole(false);
  const auto file = dir.path() / "settings.json";
  engine::Settings s(file, log);
  std::vector<std::string> seen;
  s.onSaved([&] {
    seen.push_back(readFile(file));
    EXPECT_EQ(filesStartingWith(dir.path(), "settings"), 1u) << "a temporary is still there";
  });
  s.set("A", 1);
  ASSERT_TRUE(s.save());
  ASSERT_TRUE(s.save());  // nothing changed: nothing written
  s.set("A", 2);
  ASSERT_TRUE(s.save());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("\"A\": 1"), std::string::npos);
  EXPECT_NE(seen[1].find("\"A\": 2"), std::string::npos);

  const auto blocker = dir.path() / "file";
  { std::ofstream(blocker) << "x"; }
  engine::Settings failing(blocker / "settings.json", log);
  bool called = false;
  failing.onSaved([&] { called = true; });
  failing.set("A", 1);
  EXPECT_FALSE(failing.save());
  EXPECT_FALSE(called);
}

}  // namespace
