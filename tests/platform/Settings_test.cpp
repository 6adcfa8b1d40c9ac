/*
 * Checks the integer settings store against real files in a temporary directory. Values set in one
 * Settings object must reach settings.json through save(), or through the engine when it loads a
 * scene or goes away, and come back in a second object built on the same path. The other cases
 * start from a damaged file, a leftover temporary or a path that cannot be written. Test files are
 * closed before a Settings is constructed on them, because the checks rely on what it finds there.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Log.h"
#include "platform/Settings.h"
#include "support/TestEngine.h"

using testing_support::TempDir;
using testing_support::TestEngine;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Matches at position 0 only: rfind with a start of 0 cannot look further along, so "my-settings"
// would not count for "settings".
size_t filesStartingWith(const fs::path& dir, const std::string& prefix) {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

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
    // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
    // before the minus sign applies.
    s.set("UnlockedLevels", -2147483647 - 1);
    EXPECT_TRUE(s.has("SelectedLevel"));
    ASSERT_TRUE(s.save());
  }
  engine::Settings again(dir.path() / "settings.json", log);
  EXPECT_EQ(again.get("SelectedLevel"), 3);
  EXPECT_EQ(again.get("UnlockedLevels"), -2147483647 - 1);
  // Nothing but the file itself: the temporary was renamed over it.
  EXPECT_EQ(filesStartingWith(dir.path(), "settings"), 1u);
}

TEST(EngineSettings, SavedOnSceneLoadAndOnExit) {
  TempDir dir;
  {
    TestEngine e(ORV_FIXTURES_DIR, dir.path());
    // No save() call follows, so A can reach the file only through the scene load, and B only
    // through the engine's end.
    e->settings().set("A", 1);
    e->loadScene("two_objects");
    EXPECT_NE(readFile(dir.path() / "settings.json").find("\"A\": 1"), std::string::npos);
    e->settings().set("B", 2);
  }  // the engine goes away as on exit
  EXPECT_NE(readFile(dir.path() / "settings.json").find("\"B\": 2"), std::string::npos);
}

struct CorruptCase {
  const char* name;
  const char* content;
};

class EngineSettingsCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(EngineSettingsCorrupt, KeptAsideReportedAndDefaultsUsed) {
  TempDir dir;
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before
  // Settings opens the file.
  const auto file = dir.path() / "settings.json";
  { std::ofstream(file) << GetParam().content; }
  engine::Log log;
  log.setConsole(false);
  log.startCapture();
  engine::Settings s(file, log);
  // The default 5 differs from the 3 in the truncated text, so a value salvaged from a broken file
  // would show.
  EXPECT_EQ(s.get("SelectedLevel", 5), 5);
  EXPECT_TRUE(log.contains("settings: ")) << ::testing::PrintToString(log.captured());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(filesStartingWith(dir.path(), "settings.json.corrupt-"), 1u);
  // The kept copy is the original bytes.
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(readFile(e.path()), GetParam().content);
  // And the store still saves cleanly afterwards.
  s.set("SelectedLevel", 1);
  EXPECT_TRUE(s.save());
  EXPECT_EQ(engine::Settings(file, log).get("SelectedLevel"), 1);
}

// OutOfRange holds 2 to the power 32, which cut to 32 bits would be 0. The test wants the file set
// aside and the default 5 instead.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineSettingsCorrupt,
    ::testing::Values(CorruptCase{"Truncated", "{\"SelectedLevel\": 3, \"Unl"},
                      CorruptCase{"NotAnObject", "[1, 2, 3]"},
                      CorruptCase{"TextValue", "{\"SelectedLevel\": \"three\"}"},
                      CorruptCase{"OutOfRange", "{\"SelectedLevel\": 4294967296}"},
                      CorruptCase{"Binary", "\x01\x02\xff\xfe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineSettings, TornTemporaryFromACrashIsIgnored) {
  TempDir dir;
  const auto file = dir.path() / "settings.json";
  engine::Log log;
  log.setConsole(false);
  {
    engine::Settings s(file, log);
    s.set("UnlockedLevels", 4);
    ASSERT_TRUE(s.save());
  }
  // A crash mid-save leaves a half-written temporary beside the good file.
  { std::ofstream(fs::path(file) += ".tmp") << "{\"UnlockedLevels\": 9"; }
  engine::Settings s(file, log);
  // 4 was saved and 9 stands in the temporary, so a reader that picked up the leftover would fail
  // here.
  EXPECT_EQ(s.get("UnlockedLevels"), 4);
  s.set("UnlockedLevels", 5);
  ASSERT_TRUE(s.save());
  EXPECT_EQ(engine::Settings(file, log).get("UnlockedLevels"), 5);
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
  // A failed save keeps the store dirty, so the value still counts as unsaved.
  EXPECT_TRUE(s.dirty());
}

}  // namespace
